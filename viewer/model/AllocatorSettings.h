// How the viewer asks the C library's allocator to behave. The program calls
// it first thing; so do the benchmarks that time the viewer's parts, so that
// they measure them under the same settings.
#ifndef QUILLO_ALLOCATOR_SETTINGS_H
#define QUILLO_ALLOCATOR_SETTINGS_H

void ApplyAllocatorSettings();

#endif
