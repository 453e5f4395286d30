/*
 * Decodes Ogg Vorbis through vorbisfile, fed either by a File through the three adapters here or
 * by the caller's callbacks. Both ways of opening clear the old stream first and set m_vf only on
 * success, so a null m_vf means not open in every other method. The source must outlive the open
 * stream, because decoding keeps reading from it.
 */
#include "platform/ogg_vorbis.h"

#include <vorbis/vorbisfile.h>

namespace plat {
namespace {

std::size_t FileRead(void* ptr, std::size_t size, std::size_t n, void* source) {
    if (size == 0) return 0;
    // Bytes become whole items: 38 bytes read at size 4 count as 9.
    return static_cast<File*>(source)->Read(ptr, size * n) / size;
}

int FileSeek(void* source, ogg_int64_t offset, int whence) {
    File* f = static_cast<File*>(source);
    std::int64_t base = whence == 0 ? 0 : whence == 1 ? static_cast<std::int64_t>(f->Tell())
                                                      : static_cast<std::int64_t>(f->Size());
    // An unknown whence took the end as base above and is refused here, as is a target before the
    // start; -100 from the end of 1000 bytes gives 900.
    if (whence < 0 || whence > 2 || base + offset < 0) return -1;
    return f->Seek(static_cast<std::uint64_t>(base + offset)) ? 0 : -1;
}

long FileTell(void* source) { return static_cast<long>(static_cast<File*>(source)->Tell()); }


}  // namespace

int OggVorbisFile::Open(File* file) {
    Clear();
    if (!file) return OV_EREAD;
    auto* vf = new OggVorbis_File;
    // Without a close callback ov_clear leaves the File open for its owner.
    ov_callbacks cb{FileRead, FileSeek, nullptr, FileTell};
    int r = ov_open_callbacks(file, vf, nullptr, 0, cb);
    if (r != 0) {
        // On failure vorbisfile has already cleared its state, so only the memory is left to free.
        delete vf;
        return r;
    }
    m_vf = vf;
    return 0;
}

int OggVorbisFile::OpenCallbacks(void* source, const OggCallbacks& callbacks) {
    Clear();
    if (!callbacks.read) return OV_EREAD;
    auto* vf = new OggVorbis_File;
    ov_callbacks cb;
    cb.read_func = callbacks.read;
    cb.seek_func = callbacks.seek;
    cb.close_func = callbacks.close;
    cb.tell_func = callbacks.tell;
    static_assert(sizeof(ogg_int64_t) == sizeof(std::int64_t));
    int r = ov_open_callbacks(source, vf, nullptr, 0, cb);
    if (r != 0) {
        delete vf;
        return r;
    }
    m_vf = vf;
    return 0;
}

bool OggVorbisFile::Info(int* channels, long* rate) const {
    if (!m_vf) return false;
    // Link -1 means the bitstream being decoded now, so in a chained file the answer can change as
    // reading goes on.
    vorbis_info* vi = ov_info(static_cast<OggVorbis_File*>(m_vf), -1);
    if (!vi) return false;
    if (channels) *channels = vi->channels;
    if (rate) *rate = vi->rate;
    return true;
}

double OggVorbisFile::TimeTotal() const {
    if (!m_vf) return -1.0;
    return ov_time_total(static_cast<OggVorbis_File*>(m_vf), -1);
}

long OggVorbisFile::Read(char* buffer, int bytes, int bigEndian, int wordSize, int isSigned, int* bitstream) {
    // The 0 for a closed stream or bad arguments looks the same to the caller as the end.
    if (!m_vf || !buffer || bytes <= 0) return 0;
    int dummy = 0;
    return ov_read(static_cast<OggVorbis_File*>(m_vf), buffer, bytes, bigEndian, wordSize, isSigned,
                   bitstream ? bitstream : &dummy);
}

int OggVorbisFile::Clear() {
    if (!m_vf) return 0;
    auto* vf = static_cast<OggVorbis_File*>(m_vf);
    // ov_clear must come before the delete: it frees what the structure points to and runs the
    // close callback, if there is one.
    int r = ov_clear(vf);
    delete vf;
    m_vf = nullptr;
    return r;
}

}  // namespace plat
