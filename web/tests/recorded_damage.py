"""Dumps of a D88 image as a reader records damage: a sector's status
byte, a sector held twice on its track. For the page's tests and its
screenshots."""
import pathlib


def d88_tracks(image):
    """A D88 image's header and its tracks, each a list of sectors, each
    [header, bytes]."""
    offsets = [int.from_bytes(image[0x20 + 4 * t:0x24 + 4 * t], "little") for t in range(164)]
    tracks = []
    for offset in offsets:
        sectors = []
        at = offset
        while offset and (not sectors or len(sectors) < int.from_bytes(sectors[0][0][4:6], "little")):
            size = int.from_bytes(image[at + 14:at + 16], "little")
            sectors.append([bytearray(image[at:at + 16]), bytes(image[at + 16:at + 16 + size])])
            at += 16 + size
        tracks.append(sectors)
    return bytearray(image[:0x2B0]), tracks


def d88_image(header, tracks):
    body = bytearray()
    for t, sectors in enumerate(tracks):
        header[0x20 + 4 * t:0x24 + 4 * t] = ((0x2B0 + len(body)) if sectors else 0).to_bytes(4, "little")
        for sector_header, data in sectors:
            sector_header[4:6] = len(sectors).to_bytes(2, "little")
            body += sector_header + data
    header[0x1C:0x20] = (0x2B0 + len(body)).to_bytes(4, "little")
    return bytes(header + body)


def dump_of(source, target, statuses=(), twice=()):
    """A dump of the disk in `source` as a reader records damage: the
    sectors C/H/R of `statuses` with that status byte (0xB0 ones filled
    with 0xEE, as a bad read gives), those of `twice` held a second time
    on their track, after the first."""
    header, tracks = d88_tracks(pathlib.Path(source).read_bytes())
    statuses = dict(statuses)
    for sectors in tracks:
        for sector in list(sectors):
            chr_ = tuple(sector[0][0:3])
            if chr_ in twice:
                sectors.append([bytearray(sector[0]), sector[1]])
            if chr_ in statuses:
                sector[0][8] = statuses[chr_]
                if statuses[chr_] in (0xA0, 0xB0):
                    sector[1] = b"\xEE" * len(sector[1])
    pathlib.Path(target).write_bytes(d88_image(header, tracks))
    return pathlib.Path(target)
