// Stand-in for the host's activity object in JVM tests: only its name is looked at.
package com.gobbledorf.hosttest;

public class TestActivity {
    public final String name;

    public TestActivity(String name) {
        this.name = name;
    }
}
