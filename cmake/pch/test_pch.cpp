// Carries the test programs' precompiled header (cmake/TalvoBuildSpeed.cmake); never run.
int main() { return 0; }
