package org.orvex;

/** A call the module could not carry out; {@link #result()} is the C interface's result code. */
public final class OrvexException extends RuntimeException {
    private static final long serialVersionUID = 1L;

    /** The configuration file could not be read or parsed (ORVEX_ERROR_CONFIG). */
    public static final int CONFIG = 2;
    /** An unexpected failure inside the module; the engine log has the reason (ORVEX_ERROR_INTERNAL). */
    public static final int INTERNAL = 3;
    /** The named thing does not exist (ORVEX_ERROR_NOT_FOUND). */
    public static final int NOT_FOUND = 4;

    private final int result;

    public OrvexException(String message, int result) {
        super(message + " (result " + result + ")");
        this.result = result;
    }

    public int result() {
        return result;
    }
}
