#include "jpeg_picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>

#include <jpeglib.h>

namespace korvan::gui {

namespace {

// libjpeg reports errors through a callback that must not return; we jump
// back out of the library, which is why the decoding below keeps every object
// with a destructor outside the stretch between setjmp and the jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (a file cut short, a corrupt stretch) mean a damaged picture: the
// first one is kept and turned into an error after decoding.
void OnMessage(j_common_ptr info, int level) {
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    if (level < 0 && info->err->num_warnings++ == 0) {
        (*info->err->format_message)(info, errors->message);
    }
}

struct Decoded {
    int width = 0;
    int height = 0;
    bool damaged = false;
};

// Returns false with errors.message set when libjpeg gave up.
bool Decompress(const QByteArray& jpeg, ErrorManager& errors, QImage& image, Decoded& decoded) {
    jpeg_decompress_struct info{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = OnError;
    errors.base.emit_message = OnMessage;
    if (setjmp(errors.jump) != 0) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    info.scale_num = 1;
    info.scale_denom = 1;
    jpeg_start_decompress(&info);
    decoded.width = static_cast<int>(info.output_width);
    decoded.height = static_cast<int>(info.output_height);
    image = QImage(decoded.width, decoded.height, QImage::Format_RGB888);
    if (image.isNull()) {
        std::strcpy(errors.message, "not enough memory for the picture");
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    decoded.damaged = errors.base.num_warnings > 0;
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace

QImage DecodeJpeg(const QByteArray& jpeg) {
    ErrorManager errors{};
    QImage image;
    Decoded decoded;
    if (!Decompress(jpeg, errors, image, decoded)) {
        throw EJpegError(std::string("Cannot decode the picture: ") + errors.message);
    }
    if (decoded.damaged) {
        throw EJpegError(std::string("The picture is damaged: ") + errors.message);
    }
    return image;
}

} // namespace korvan::gui
