// A library's thread_local, loaded with dlopen: glibc gives each thread its block of it on the
// thread's first use (dynamic TLS), from malloc.
extern "C" void** DtlsSlots() {
  thread_local void* slots[2];
  return slots;
}
