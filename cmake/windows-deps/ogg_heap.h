/* Included before every source file of the integer Vorbis decoder in the
 * Windows builds. The Ogg headers name the allocator the decoder uses
 * (_ogg_malloc, _ogg_calloc, _ogg_realloc, _ogg_free); they are included here
 * first, so their include guard keeps them from coming back, and the four
 * names are pointed at the plug-in's process-heap functions
 * (voice/codec_vorbis.cpp): zero-filled blocks, and the process ends when one
 * cannot be had, as everywhere else in the plug-in. */
#ifndef BRISELA_OGG_HEAP_H
#define BRISELA_OGG_HEAP_H

#include <stddef.h>
#include <ogg/os_types.h>

void *brisela_ogg_malloc(size_t bytes);
void *brisela_ogg_calloc(size_t count, size_t size);
void *brisela_ogg_realloc(void *block, size_t bytes);
void brisela_ogg_free(void *block);

#undef _ogg_malloc
#undef _ogg_calloc
#undef _ogg_realloc
#undef _ogg_free
#define _ogg_malloc brisela_ogg_malloc
#define _ogg_calloc brisela_ogg_calloc
#define _ogg_realloc brisela_ogg_realloc
#define _ogg_free brisela_ogg_free

#endif
