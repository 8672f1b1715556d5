// A library with a thread-local block of its own. Loaded with dlopen, as the GL driver's
// libraries are, its block is made by glibc with malloc the first time a thread uses it.
extern "C" {
thread_local char vxProbeBlock[40] = {1};
char *vxProbeBlockAddress() { return vxProbeBlock; }
}
