package com.quillmarsh.minimal;

import com.quillmarsh.bridge.EngineMessages;

/**
 * The Java side of the smallest host: what an app's activity does, reduced to a program. It loads
 * the host's native library, starts the app on this thread (which becomes the engine's main
 * thread), sends one engine message from another thread, as the Android side's SDKs do, and
 * drives the frames.
 *
 * <p>{@code java -Djava.library.path=LIB_DIR -cp quillmarsh-bridge.jar:CLASSES
 * com.quillmarsh.minimal.MinimalHostMain DEVICE_FOLDER RESOURCES [FRAMES]}
 */
public final class MinimalHostMain {
  static {
    System.loadLibrary("minimal_host_jni");
  }

  private MinimalHostMain() {}

  private static native long nativeStart(String deviceFolder, String resources, String settings);

  private static native boolean nativeFrame(long host);

  private static native void nativeStop(long host);

  public static void main(String[] args) throws Exception {
    int frames = args.length > 2 ? Integer.parseInt(args[2]) : 120;
    long host = nativeStart(args[0], args[1], "{}");
    Thread sdk = new Thread(() -> EngineMessages.send("MinimalProbe", "recvHello", "from Java"));
    sdk.start();
    sdk.join();
    try {
      for (int i = 0; i < frames && nativeFrame(host); i++) Thread.sleep(16);
    } finally {
      nativeStop(host);
    }
    System.out.println("MinimalHostMain: ran in good order");
  }
}
