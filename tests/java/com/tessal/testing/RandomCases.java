package com.tessal.testing;

import java.util.HexFormat;
import java.util.Random;
import java.util.function.Function;

/**
 * Seeded random runs: case i of a run is made from its own seed (the run's
 * seed plus i), so every run makes the same cases and a failing case can be
 * made again alone. A failure names the case's seed and shows its input.
 * -Dvnt.randomCases=N runs N cases instead of each run's own number, for
 * longer runs by hand.
 */
public final class RandomCases {
    private RandomCases() {
    }

    /** A property of one input; any exception or error fails it. */
    public interface Property<T> {
        void check(T input) throws Exception;
    }

    /** Makes count inputs with generate and checks each; the first failure ends the run. */
    public static <T> void check(long seed, int count, Function<Random, T> generate, Function<T, String> show,
            Property<T> property) {
        int cases = Integer.getInteger("vnt.randomCases", count);
        for (int i = 0; i < cases; i++) {
            long caseSeed = seed + i;
            T input = generate.apply(new Random(caseSeed));
            try {
                property.check(input);
            } catch (Throwable failure) {
                throw new AssertionError("case seed " + caseSeed + ", input: " + shortened(show.apply(input)) + ": "
                    + failure, failure);
            }
        }
    }

    /** A long input shown by its start and its length. */
    private static String shortened(String shown) {
        int most = 2000;
        return shown.length() <= most ? shown : shown.substring(0, most) + "... (" + shown.length() + " in all)";
    }

    /** Bytes as hexadecimal, for a failure's message. */
    public static String hex(byte[] bytes) {
        return HexFormat.ofDelimiter(" ").formatHex(bytes);
    }

    /** A text with every character outside printable ASCII escaped as backslash-u. */
    public static String escaped(String text) {
        StringBuilder out = new StringBuilder();
        for (char c : text.toCharArray()) {
            if (c >= 0x20 && c < 0x7F && c != '\\') {
                out.append(c);
            } else {
                out.append(String.format("\\u%04X", (int) c));
            }
        }
        return out.toString();
    }
}
