package com.quillmarsh.isolated;

/** Seen only through the app's own class loader, as app classes are on a phone. */
public final class Hidden {
  private Hidden() {}

  public static String where() {
    return "found by " + Hidden.class.getClassLoader().getClass().getSimpleName();
  }
}
