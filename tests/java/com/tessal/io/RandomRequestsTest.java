package com.tessal.io;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import com.tessal.testing.RandomCases;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.PrintStream;
import java.net.Socket;
import java.net.URLEncoder;
import java.nio.charset.Charset;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.Random;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;

/**
 * The feed's request reader and the form decoder under random input: valid
 * requests read back exactly what was sent; requests mutated from valid ones
 * (bytes changed, inserted, removed, repeated, cut off, bad lengths) are read
 * or refused with an illegal-argument error, and never take more than the
 * reader's bounds from the connection.
 */
class RandomRequestsTest {
    private static final Charset SYSTEM = Charset.defaultCharset();
    /** The most a request may read: the header block and the body. */
    private static final int MOST_READ = IOUtils.MAX_STOP_SEQUENCE_COPY + HttpServer.MAX_BODY;
    /** What it may take from the connection: that, and what its buffer (8 KB) reads ahead. */
    private static final int MOST_TAKEN = MOST_READ + 8192;
    /** Characters for names and values: markup of the encoding, blanks, letters beyond ASCII, a pair. */
    private static final String[] PIECES = {
        "a", "b", "Z", "0", "9", " ", "+", "%", "&", "=", "?", "#", "/", ";", "\"", "\n", "\u00e9", "\u20ac",
        "\u65e5", "\uD83D\uDE00", "-", "_", ".", "~", "*",
    };

    private final PrintStream standardOut = System.out;
    private final PrintStream standardError = System.err;

    /** The reader prints what it cannot read; thousands of cases would flood the test's output. */
    @BeforeEach
    void quiet() {
        PrintStream nowhere = new PrintStream(OutputStream.nullOutputStream(), true, SYSTEM);
        System.setOut(nowhere);
        System.setErr(nowhere);
    }

    @AfterEach
    void loud() {
        System.setOut(standardOut);
        System.setErr(standardError);
    }

    /** A connection whose client sent these bytes and ended; it counts the bytes taken and keeps the answer. */
    static final class SentSocket extends Socket {
        private final byte[] sent;
        private int taken;
        private final ByteArrayOutputStream answer = new ByteArrayOutputStream();
        private boolean closed;

        SentSocket(byte[] sent) {
            this.sent = sent;
        }

        int taken() {
            return taken;
        }

        @Override
        public InputStream getInputStream() {
            return new ByteArrayInputStream(sent) {
                @Override
                public synchronized int read() {
                    int b = super.read();
                    taken += b < 0 ? 0 : 1;
                    return b;
                }

                @Override
                public synchronized int read(byte[] b, int off, int len) {
                    int read = super.read(b, off, len);
                    taken += Math.max(read, 0);
                    return read;
                }
            };
        }

        @Override
        public OutputStream getOutputStream() {
            return answer;
        }

        @Override
        public void setSoTimeout(int timeout) {
        }

        @Override
        public void shutdownOutput() {
        }

        @Override
        public synchronized void close() {
            closed = true;
        }

        @Override
        public boolean isClosed() {
            return closed;
        }
    }

    /** A request as sent, and what the reader must make of it. */
    record Request(byte[] bytes, Map<String, String> headers, Map<String, String> parameters) {
        String show() {
            return RandomCases.escaped(new String(bytes, SYSTEM));
        }
    }

    private static String text(Random random, int most) {
        StringBuilder text = new StringBuilder();
        for (int i = random.nextInt(most + 1); i > 0; i--) {
            text.append(PIECES[random.nextInt(PIECES.length)]);
        }
        return text.toString();
    }

    private static String token(Random random, String alphabet, int least, int most) {
        StringBuilder token = new StringBuilder();
        for (int i = least + random.nextInt(most - least + 1); i > 0; i--) {
            token.append(alphabet.charAt(random.nextInt(alphabet.length())));
        }
        return token.toString();
    }

    /** Parameters with distinct names that do not start with the given letter of another set. */
    private static Map<String, String> parameters(Random random, String prefix) {
        Map<String, String> parameters = new LinkedHashMap<>();
        for (int i = random.nextInt(5); i > 0; i--) {
            parameters.put(prefix + text(random, 8), text(random, 10));
        }
        return parameters;
    }

    private static String encoded(Map<String, String> parameters, Random random) {
        List<String> pieces = new ArrayList<>();
        parameters.forEach((name, value) -> pieces.add(URLEncoder.encode(name, SYSTEM)
            + (value.isEmpty() && random.nextBoolean() ? "" : "=" + URLEncoder.encode(value, SYSTEM))));
        return String.join(random.nextInt(4) == 0 ? "&&" : "&", pieces);
    }

    /** A well-formed request: a method, a path, query and body parameters, headers. */
    static Request validRequest(Random random) {
        String method = new String[] {"GET", "POST", "PUT", "HEAD", "X-PING"}[random.nextInt(5)];
        String path = "/" + token(random, "abcdefghijklmnopqrstuvwxyz0123456789-._~", 0, 40);
        Map<String, String> query = parameters(random, "q");
        Map<String, String> form = random.nextBoolean() ? parameters(random, "f") : Map.of();
        String target = path + (query.isEmpty() && random.nextBoolean() ? "" : "?" + encoded(query, random));
        String protocol = random.nextBoolean() ? "HTTP/1.1" : "HTTP/1.0";

        Map<String, String> headers = new LinkedHashMap<>();
        headers.put("method", method);
        headers.put("request", target);
        headers.put("protocol", protocol);
        headers.put("path", path);
        StringBuilder head = new StringBuilder(method + " ".repeat(1 + random.nextInt(2)) + target + " " + protocol
            + "\r\n");
        for (int i = random.nextInt(6); i > 0; i--) {
            String name = "X-" + token(random, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-", 1, 12);
            String value = token(random, "abc XYZ 0123456789 ,;=/:\"()", 0, 40).trim();
            headers.put(name.toLowerCase(Locale.ROOT), value);
            head.append(name).append(":").append(" ".repeat(random.nextInt(3))).append(value).append("\r\n");
        }
        byte[] body = encoded(form, random).getBytes(SYSTEM);
        if (body.length > 0 || random.nextInt(4) == 0) {
            headers.put("content-length", String.valueOf(body.length));
            head.append("Content-Length: ").append(body.length).append("\r\n");
        }
        head.append("\r\n");
        Map<String, String> parameters = new LinkedHashMap<>(query);
        parameters.putAll(form);
        byte[] headBytes = head.toString().getBytes(SYSTEM);
        byte[] bytes = Arrays.copyOf(headBytes, headBytes.length + body.length);
        System.arraycopy(body, 0, bytes, headBytes.length, body.length);
        return new Request(bytes, headers, parameters);
    }

    /** A valid request changed one to four times. */
    static Request mutatedRequest(Random random) {
        byte[] bytes = validRequest(random).bytes();
        for (int i = 1 + random.nextInt(4); i > 0; i--) {
            bytes = mutate(bytes, random);
        }
        return new Request(bytes, null, null);
    }

    private static final String[] LENGTHS = {
        "-1", "0", "8192", "8193", "99999999999999999999", "2147483648", "abc", "", " 12 ", "+5", "0x10", "1e3",
        "-0", "\u0661\u0662",
    };
    private static final String[] SPLICES = {
        "\r\n", "\r\n\r\n", "\n", "\r", "\t", ":", " ", "%", "%G", "%+1", "%-0", "&", "=", "?", "\u0000", "\u00ff",
    };

    private static byte[] mutate(byte[] bytes, Random random) {
        int at = bytes.length == 0 ? 0 : random.nextInt(bytes.length + 1);
        int end = at + Math.min(bytes.length - at, random.nextInt(64));
        switch (random.nextInt(8)) {
        case 0: // a byte changed
            if (at < bytes.length) {
                bytes = bytes.clone();
                bytes[at] = (byte) random.nextInt(256);
            }
            return bytes;
        case 1: // random bytes put in
            byte[] noise = new byte[1 + random.nextInt(16)];
            random.nextBytes(noise);
            return splice(bytes, at, at, noise);
        case 2: // a run taken out
            return splice(bytes, at, end, new byte[0]);
        case 3: // a run repeated, up to far beyond the bounds
            byte[] run = Arrays.copyOfRange(bytes, at, end);
            int times = random.nextInt(4) == 0 ? 1 + MOST_READ / Math.max(1, run.length) : 1 + random.nextInt(8);
            ByteArrayOutputStream repeated = new ByteArrayOutputStream();
            for (int i = 0; i < times; i++) {
                repeated.writeBytes(run);
            }
            return splice(bytes, end, end, repeated.toByteArray());
        case 4: // cut off
            return Arrays.copyOf(bytes, at);
        case 5: // markup put in
            return splice(bytes, at, at, SPLICES[random.nextInt(SPLICES.length)].getBytes(SYSTEM));
        case 6: // a length that is wrong, huge or no number
            String head = new String(bytes, SYSTEM);
            String length = "Content-Length: " + LENGTHS[random.nextInt(LENGTHS.length)] + "\r\n";
            int line = head.indexOf("\r\n");
            return line < 0 ? bytes
                : (head.substring(0, line + 2) + length + head.substring(line + 2)).getBytes(SYSTEM);
        default: // the whole body far beyond its bound
            byte[] body = new byte[MOST_READ + random.nextInt(MOST_READ)];
            Arrays.fill(body, (byte) 'b');
            return splice(bytes, bytes.length, bytes.length, body);
        }
    }

    private static byte[] splice(byte[] bytes, int from, int to, byte[] insert) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        out.write(bytes, 0, from);
        out.writeBytes(insert);
        out.write(bytes, to, bytes.length - to);
        return out.toByteArray();
    }

    @Test
    void validRequestsReadBackWhatWasSent() {
        RandomCases.check(1300, 3000, RandomRequestsTest::validRequest, Request::show, request -> {
            HttpServer server = new HttpServer(new SentSocket(request.bytes()));
            assertEquals(request.headers(), server.getHeaders());
            assertEquals(request.parameters(), server.getParameters());
            assertTrue(server.isRequestWhole());
        });
    }

    @Test
    void mutatedRequestsAreReadOrRefusedWithinTheBounds() {
        RandomCases.check(2600, 5000, RandomRequestsTest::mutatedRequest, Request::show, request -> {
            SentSocket socket = new SentSocket(request.bytes());
            HttpServer server = new HttpServer(socket);
            try {
                server.getPath();
                server.getParameters();
            } catch (IllegalArgumentException refused) {
                // Too long, a length that is no number or out of bounds, a bad escape.
            }
            assertTrue(socket.taken() <= MOST_TAKEN, () -> "took " + socket.taken() + " bytes");
            // Whatever the request was, an answer goes out whole.
            server.setResponseString("<answer/>");
            server.sendResponse();
            assertTrue(socket.answer.toString(SYSTEM).endsWith("\r\n\r\n<answer/>"));
        });
    }

    /** A text of the pieces, encoded as a form encodes it, decodes to itself. */
    @Test
    void formEncodedTextsDecodeToThemselves() {
        RandomCases.check(3900, 5000, random -> text(random, 30), RandomCases::escaped,
            text -> assertEquals(text, IOUtils.decode(URLEncoder.encode(text, SYSTEM))));
    }

    /**
     * Any text decodes or fails with an illegal-argument error, and it fails
     * exactly when a "%" is not followed by two hexadecimal digits.
     */
    @Test
    void anyTextDecodesOrFailsOnlyForABadEscape() {
        String alphabet = "%+-0123456789abcdefABCDEFgG \u00e9\uD83D\uDE00";
        RandomCases.check(5200, 20000, random -> token(random, alphabet, 0, 12), RandomCases::escaped, text -> {
            if (hasBadEscape(text)) {
                assertThrows(IllegalArgumentException.class, () -> IOUtils.decode(text));
            } else {
                IOUtils.decode(text);
            }
        });
    }

    private static boolean hasBadEscape(String text) {
        for (int i = text.indexOf('%'); i >= 0; i = text.indexOf('%', i + 3)) {
            if (i + 2 >= text.length() || !isHexDigit(text.charAt(i + 1)) || !isHexDigit(text.charAt(i + 2))) {
                return true;
            }
        }
        return false;
    }

    private static boolean isHexDigit(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
}
