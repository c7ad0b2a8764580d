// Writes the 24 piece images icons/<colour><piece><square>.gif (38 x 38 pixels) into the
// given run folder, drawn from the chess symbols of a font.
//   make_icons <run folder> <font file>
#include <gif_lib.h>

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr int kSize = 38;
// The index into this string also selects from kOutlineSymbols, so both must keep the same order:
// index 2 is 'n' and U+2658, whose solid form is U+265E.
constexpr char kPieces[] = "prnbqk";
// The outline symbols (U+2654 king ... U+2659 pawn) and the solid ones 6 code points on.
constexpr char16_t kOutlineSymbols[] = {u'\u2659', u'\u2656', u'\u2658',
                                        u'\u2657', u'\u2655', u'\u2654'};

// Returns one finished square: the background colour first, then the symbol as filled vector paths
// centred on it.
QImage drawPiece(const QFont& font, int piece, bool white, bool darkSquare) {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(darkSquare ? QColor(64, 128, 128) : QColor(Qt::white));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const char16_t outline = kOutlineSymbols[piece];
    const QString solid(QChar(static_cast<char16_t>(outline + 6)));
    // The solid symbol gives the body: white pieces are filled white and then outlined by
    // the outline symbol, black pieces are the solid symbol in black.
    QPainterPath body;
    body.addText(0, 0, font, solid);
    const QRectF bounds = body.boundingRect();
    // Centres the glyph by its real bounds, not by its baseline: bounds centred on (17, -12) give
    // a shift of (2, 31), which puts the middle at (19, 19).
    const QPointF shift = QPointF(kSize / 2.0, kSize / 2.0) - bounds.center();
    body.translate(shift);
    if (white) {
        painter.fillPath(body, Qt::white);
        QPainterPath lines;
        lines.addText(0, 0, font, QString(QChar(outline)));
        // Uses the body's shift again, since centring the outline by its own bounds could move it
        // off the white fill.
        lines.translate(shift);
        painter.fillPath(lines, Qt::black);
    } else {
        painter.fillPath(body, Qt::black);
        // The thin light grey edge sets the black shape off from the dark square.
        painter.strokePath(body, QPen(QColor(200, 200, 200), 0.6));
    }
    painter.end();
    return image;
}

// Returns false if the file cannot be opened or any later step fails; a failed step skips the
// remaining ones but still reaches the cleanup.
bool writeGif(const QImage& picture, const std::string& path) {
    // GIF pixels are palette indices, at most 256 colours. ThresholdDither takes the nearest
    // colour and adds no dot pattern to the flat background.
    const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QVector<QRgb> table = indexed.colorTable();
    // Zero-filled because the map below is always made with 256 entries, a power of two as giflib
    // demands; slots past the end of the table stay black.
    GifColorType colours[256] = {};
    for (int i = 0; i < table.size() && i < 256; ++i) {
        colours[i].Red = static_cast<GifByteType>(qRed(table[i]));
        colours[i].Green = static_cast<GifByteType>(qGreen(table[i]));
        colours[i].Blue = static_cast<GifByteType>(qBlue(table[i]));
    }
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    ColorMapObject* map = GifMakeMapObject(256, colours);
    // The order is fixed by the format: screen descriptor with the global palette, image
    // descriptor, then the pixel rows. The null map makes the image use the global palette.
    bool ok = map != nullptr && EGifPutScreenDesc(gif, kSize, kSize, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kSize, kSize, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < kSize; ++y) {
        // EGifPutLine wants a writable buffer, while the scan line is const, so each row is
        // copied.
        GifByteType line[kSize];
        const uchar* row = indexed.constScanLine(y);
        for (int x = 0; x < kSize; ++x)
            line[x] = row[x];
        ok = EGifPutLine(gif, line, kSize) == GIF_OK;
    }
    // Closing writes the end of the file, so a failure here also counts as a failed image.
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    // giflib keeps its own copy of the palette, so this one must be freed here.
    if (map != nullptr) GifFreeMapObject(map);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_icons <run folder> <font file>" << std::endl;
        return 2;
    }
    // Must be set before the application object exists, because that is when Qt picks its
    // platform; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const int id = QFontDatabase::addApplicationFont(QString::fromLocal8Bit(argv[2]));
    // A negative id means the font failed to load; the second test protects the call to first()
    // below from an empty list.
    if (id < 0 || QFontDatabase::applicationFontFamilies(id).isEmpty()) {
        std::cerr << "make_icons: the font " << argv[2] << " cannot be read" << std::endl;
        return 1;
    }
    QFont font(QFontDatabase::applicationFontFamilies(id).first());
    font.setPixelSize(34);

    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "icons";
    std::error_code ignored;
    // An error here is not reported at once: without the folder, the first writeGif fails and ends
    // the run.
    std::filesystem::create_directories(folder, ignored);
    for (int colour = 0; colour < 2; ++colour) {
        for (int piece = 0; piece < 6; ++piece) {
            for (int square = 0; square < 2; ++square) {
                // Colour 0, piece 0, square 1 gives "wpb.gif", a white pawn on a dark square.
                // Starting from a std::string makes each + append a character instead of adding
                // char values.
                const std::string name =
                    std::string(1, "wb"[colour]) + kPieces[piece] + "wb"[square] + ".gif";
                const QImage image = drawPiece(font, piece, colour == 0, square == 1);
                if (!writeGif(image, (folder / name).string())) {
                    std::cerr << "make_icons: " << name << " could not be written" << std::endl;
                    return 1;
                }
            }
        }
    }
    return 0;
}
