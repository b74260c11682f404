// Whether 688 bytes are the header of a D88 image, or the start of some
// other file (text, an archive, zeros) that only happens to be as long.
#ifndef D88CUT_D88_IMAGEHEADER_H
#define D88CUT_D88_IMAGEHEADER_H

#include <cstdint>

namespace d88 {

// A header is taken for an image's where every field the format gives a
// meaning is one it allows: a write-protect flag of 0x00 or 0x10, a media
// type the format defines, a size that holds the header itself, and track
// entries of 0 or pointing past the header and no further than the size.
// The size may reach past the end of the file: a dump cut short is still
// an image. `header` holds D88_HEADER_SIZE bytes.
bool IsImageHeader(const std::uint8_t* header);

// How many entries the header's track table holds: MAX_TRACKS, or 160 for
// the dumps whose first track begins right after a table of 160 (at 672),
// whose last four entries are then that track's first bytes.
int TrackEntries(const std::uint8_t* header);

// Both in one look: the entries of an image's header, or 0 where the
// header is no image's.
int ImageTrackEntries(const std::uint8_t* header);

}  // namespace d88

#endif
