#include "compress.h"

#include <brotli/encode.h>
#include <zlib.h>
#include <zstd.h>

#include <stdexcept>

namespace tw_test {
namespace {

std::string zlib_compress(std::string_view data, int window_bits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace

const char* coding_name(Coding coding) {
    switch (coding) {
        case Coding::gzip:
            return "gzip";
        case Coding::deflate:
            return "deflate";
        case Coding::br:
            return "br";
        case Coding::zstd:
            return "zstd";
    }
    return "";
}

std::string compress(std::string_view data, Coding coding) {
    switch (coding) {
        case Coding::gzip:
            return zlib_compress(data, 15 + 16);  // +16: gzip wrapper
        case Coding::deflate:
            return zlib_compress(data, 15);
        case Coding::br: {
            std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
            std::string out(size, '\0');
            if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW,
                                       BROTLI_MODE_GENERIC, data.size(),
                                       reinterpret_cast<const uint8_t*>(data.data()), &size,
                                       reinterpret_cast<uint8_t*>(out.data()))) {
                throw std::runtime_error("brotli compression failed");
            }
            out.resize(size);
            return out;
        }
        case Coding::zstd: {
            std::string out(ZSTD_compressBound(data.size()), '\0');
            const std::size_t size =
                ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3);
            if (ZSTD_isError(size)) throw std::runtime_error(ZSTD_getErrorName(size));
            out.resize(size);
            return out;
        }
    }
    throw std::runtime_error("unknown coding");
}

}  // namespace tw_test
