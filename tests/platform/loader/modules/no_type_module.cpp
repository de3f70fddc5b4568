// A module without the entry's class.
struct Other {
  static void Main(const char* mode);
};
void Other::Main(const char*) {}
