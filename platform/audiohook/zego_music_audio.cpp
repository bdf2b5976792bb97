// The capture library the kit requires beside the program ("ZegoMusicAudio.dll"): it names
// the format the kit captures in, and the kit refuses to start when it cannot load it.
extern "C" __attribute__((visibility("default"))) int ZegoMusicAudioFormat(int* sample_rate, int* channels) {
  if (sample_rate) *sample_rate = 48000;
  if (channels) *channels = 2;
  return 1;
}
