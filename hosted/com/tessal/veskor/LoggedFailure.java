package com.tessal.veskor;

/**
 * A failure as the log shows it: a message that quotes a huge argument is
 * shortened as the last error's is, and the stack frames stay. Formatting a
 * 10 MB message with its stack trace could take more memory than the VM
 * has, and the line would be lost.
 */
public final class LoggedFailure extends Throwable {
    private static final long serialVersionUID = 1L;
    /** Causes followed at most: a chain this long is no ordinary failure. */
    private static final int DEPTH = 16;

    private LoggedFailure(String text, Throwable cause, StackTraceElement[] frames) {
        super(text, cause, false, true);
        setStackTrace(frames);
    }

    /** The failure itself when none of its messages is too long, else a stand-in with shortened ones. */
    public static Throwable of(Throwable failure) {
        return of(failure, DEPTH);
    }

    private static Throwable of(Throwable failure, int depth) {
        if (failure == null || depth == 0) {
            return failure;
        }
        Throwable cause = failure.getCause() == failure ? null : of(failure.getCause(), depth - 1);
        String message = failure.getLocalizedMessage();
        boolean tooLong = message != null && message.length() > Plugin.LAST_ERROR_CHARACTERS;
        if (!tooLong && cause == failure.getCause()) {
            return failure;
        }
        return new LoggedFailure(Plugin.failureText(failure), cause, failure.getStackTrace());
    }

    /** The original's class and message, as its own text would be. */
    @Override
    public String toString() {
        return getMessage();
    }
}
