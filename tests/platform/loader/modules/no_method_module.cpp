// A module with the entry's class, but whose `Main` has another shape.
struct HotfixEntry {
  static void Main(int mode);
  static void Start(const char* mode);
};
void HotfixEntry::Main(int) {}
void HotfixEntry::Start(const char*) {}
