package com.tessal.fmplugin;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import com.tessal.veskor.FeedbackException;
import java.sql.Connection;
import java.sql.Driver;
import java.sql.DriverManager;
import java.sql.SQLException;
import java.util.Properties;
import org.junit.jupiter.api.Test;

/** A database whose driver says it cannot return generated keys. */
class GeneratedKeysTest {
    /** Connections whose metadata answers no to generated keys. */
    private static final class NoKeysDriver extends StubDriver {
        NoKeysDriver() {
            super("jdbc:nokeys:");
        }

        @Override
        public Connection connect(String url, Properties info) {
            if (!acceptsURL(url)) {
                return null;
            }
            return connection(
                (proxy, method, args) -> method.getName().equals("supportsGetGeneratedKeys") ? false : null);
        }
    }

    @Test
    void askingForAKeyIsAFeedbackError() throws SQLException {
        Driver driver = new NoKeysDriver();
        DriverManager.registerDriver(driver);
        try {
            JdbcPluginModel model = new JdbcPluginModel();
            model.openDatabase("jdbc:nokeys:x", null, null, true);
            FeedbackException error = assertThrows(FeedbackException.class, () -> model.getAutoInsertedKeyWithName("1"));
            assertEquals("Retrieval of generated keys is not supported with this database type", error.getMessage());
        } finally {
            DriverManager.deregisterDriver(driver);
        }
    }
}
