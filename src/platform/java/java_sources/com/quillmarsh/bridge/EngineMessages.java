package com.quillmarsh.bridge;

import java.util.ArrayList;
import java.util.List;

/**
 * Engine messages from Java: {@code send} delivers {@code method} to the engine object at
 * {@code objectPath}, with one string or none (null), on the engine's main thread. Any thread may
 * send. Messages sent before the engine is ready wait for it.
 */
public final class EngineMessages {
  private static final Object lock = new Object();
  private static long inbox;
  private static final List<String[]> early = new ArrayList<>();

  private EngineMessages() {}

  public static void send(String objectPath, String method, String message) {
    synchronized (lock) {
      if (inbox == 0) {
        early.add(new String[] {objectPath, method, message});
      } else {
        sendNative(inbox, objectPath, method, message);
      }
    }
  }

  /** Called by the native bridge when it starts. */
  static void attach(long handle) {
    synchronized (lock) {
      inbox = handle;
      for (String[] message : early) sendNative(inbox, message[0], message[1], message[2]);
      early.clear();
    }
  }

  /** Called by the native bridge when it ends; a send in progress finishes first. */
  static void detach(long handle) {
    synchronized (lock) {
      if (inbox == handle) inbox = 0;
    }
  }

  private static native void sendNative(
      long inbox, String objectPath, String method, String message);
}
