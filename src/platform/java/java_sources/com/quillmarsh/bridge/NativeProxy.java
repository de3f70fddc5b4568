package com.quillmarsh.bridge;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Method;
import java.lang.reflect.Proxy;

/**
 * A Java interface implemented by native code. Each call goes to the native handler behind
 * {@code handle}; the handler is released when this object is collected.
 */
public final class NativeProxy implements InvocationHandler {
  private final long handle;
  private final String interfaceName;

  private NativeProxy(long handle, String interfaceName) {
    this.handle = handle;
    this.interfaceName = interfaceName;
  }

  /** Called by the native bridge. */
  public static Object create(Class<?> iface, long handle) {
    NativeProxy handler = new NativeProxy(handle, iface.getName());
    try {
      return Proxy.newProxyInstance(iface.getClassLoader(), new Class<?>[] {iface}, handler);
    } catch (RuntimeException | Error e) {
      // Nothing else will ever release the handle.
      handler.release();
      throw e;
    }
  }

  @Override
  public Object invoke(Object proxy, Method method, Object[] args) {
    if (method.getDeclaringClass() == Object.class) {
      switch (method.getName()) {
        case "equals":
          return proxy == args[0];
        case "hashCode":
          return System.identityHashCode(proxy);
        default:
          return "NativeProxy(" + interfaceName + ")";
      }
    }
    Object result = invokeNative(handle, method.getName(), args == null ? new Object[0] : args);
    Class<?> type = method.getReturnType();
    // A disconnected handler answers nothing; a primitive result then reads as zero.
    if (result == null && type.isPrimitive() && type != void.class) return zeroOf(type);
    return result;
  }

  private static Object zeroOf(Class<?> type) {
    if (type == boolean.class) return Boolean.FALSE;
    if (type == char.class) return Character.valueOf((char) 0);
    if (type == byte.class) return Byte.valueOf((byte) 0);
    if (type == short.class) return Short.valueOf((short) 0);
    if (type == int.class) return Integer.valueOf(0);
    if (type == long.class) return Long.valueOf(0L);
    if (type == float.class) return Float.valueOf(0f);
    return Double.valueOf(0d);
  }

  private boolean released;

  private synchronized void release() {
    if (!released) {
      released = true;
      releaseNative(handle);
    }
  }

  // A Cleaner would do, but Android has it only from API level 33.
  @SuppressWarnings("deprecation")
  @Override
  protected void finalize() {
    release();
  }

  private static native Object invokeNative(long handle, String method, Object[] args);

  private static native void releaseNative(long handle);
}
