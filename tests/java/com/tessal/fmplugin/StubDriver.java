package com.tessal.fmplugin;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Proxy;
import java.sql.Connection;
import java.sql.DatabaseMetaData;
import java.sql.Driver;
import java.sql.DriverPropertyInfo;
import java.util.Properties;
import java.util.logging.Logger;

/**
 * A JDBC driver for tests of the session's logic: it takes the URLs that
 * begin with its prefix, and its connections do nothing but hand out
 * metadata that answers as the test says.
 */
abstract class StubDriver implements Driver {
    private final String prefix;

    StubDriver(String prefix) {
        this.prefix = prefix;
    }

    /** A connection whose metadata answers through the given handler; anything else it is asked does nothing. */
    static Connection connection(InvocationHandler metadataAnswers) {
        ClassLoader loader = StubDriver.class.getClassLoader();
        DatabaseMetaData metadata = (DatabaseMetaData) Proxy.newProxyInstance(loader,
            new Class<?>[] {DatabaseMetaData.class}, metadataAnswers);
        return (Connection) Proxy.newProxyInstance(loader, new Class<?>[] {Connection.class},
            (proxy, method, args) -> method.getName().equals("getMetaData") ? metadata : null);
    }

    @Override
    public boolean acceptsURL(String url) {
        return url.startsWith(prefix);
    }

    @Override
    public DriverPropertyInfo[] getPropertyInfo(String url, Properties info) {
        return new DriverPropertyInfo[0];
    }

    @Override
    public int getMajorVersion() {
        return 1;
    }

    @Override
    public int getMinorVersion() {
        return 0;
    }

    @Override
    public boolean jdbcCompliant() {
        return false;
    }

    @Override
    public Logger getParentLogger() {
        return Logger.getLogger(prefix);
    }
}
