// Draws twincam's icon: two views side by side, each a sky over a field with the same wire cube
// seen through it. Writes one picture description twice, as twincam.svg and as PNG files of the
// given sizes, so the scalable and the pixel icons agree. The output is the same on every run.
// Usage: make_icon <output folder> <size>...
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

constexpr double kUnits = 64.0;  // the picture is drawn on a 64 x 64 grid

struct TBox {
    QRectF at;
    double radius;
    QColor top, bottom;  // a vertical gradient; the same colour twice is a plain fill
};

struct TLine {
    QPolygonF points;
    QColor colour;
    double width;
    bool closed;
};

struct TPicture {
    std::vector<TBox> boxes;
    std::vector<TLine> lines;
};

// A wire cube as the views show it: front square, back square shifted up and right, joined.
void AddCube(TPicture& picture, QPointF centre, double side, QPointF depth) {
    const QPointF a = centre - QPointF(side / 2, side / 2);
    const QPolygonF front{a, a + QPointF(side, 0), a + QPointF(side, side), a + QPointF(0, side)};
    const QColor edge(255, 166, 38);
    picture.lines.push_back({front.translated(depth), edge.darker(130), 1.4, true});
    for (const QPointF& corner : front) {
        picture.lines.push_back({QPolygonF{corner, corner + depth}, edge.darker(115), 1.4, false});
    }
    picture.lines.push_back({front, edge, 1.8, true});
}

TPicture Icon() {
    TPicture picture;
    picture.boxes.push_back({{2, 2, 60, 60}, 11, QColor(44, 62, 84), QColor(26, 36, 50)});
    const double viewLeft[2] = {7, 33};
    for (int view = 0; view < 2; ++view) {
        const double x = viewLeft[view];
        picture.boxes.push_back({{x, 12, 24, 26}, 2, QColor(86, 150, 222), QColor(196, 224, 246)});
        picture.boxes.push_back({{x, 38, 24, 14}, 2, QColor(112, 168, 84), QColor(70, 120, 52)});
        // The right view follows the same camera in smaller steps: the cube sits a little apart.
        const QPointF centre(x + 11 + view * 2.0, 37 - view * 1.0);
        AddCube(picture, centre, 10, QPointF(4, -4));
    }
    return picture;
}

QString Colour(const QColor& c) {
    return c.name(QColor::HexRgb);
}

QString Number(double v) {
    return QString::number(v, 'g', 6);
}

bool WriteSvg(const TPicture& picture, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kUnits << "\" height=\""
        << kUnits << "\" viewBox=\"0 0 " << kUnits << " " << kUnits << "\">\n  <defs>\n";
    for (std::size_t i = 0; i < picture.boxes.size(); ++i) {
        const TBox& box = picture.boxes[i];
        out << "    <linearGradient id=\"g" << i << "\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
            << "<stop offset=\"0\" stop-color=\"" << Colour(box.top) << "\"/>"
            << "<stop offset=\"1\" stop-color=\"" << Colour(box.bottom) << "\"/>"
            << "</linearGradient>\n";
    }
    out << "  </defs>\n";
    for (std::size_t i = 0; i < picture.boxes.size(); ++i) {
        const TBox& box = picture.boxes[i];
        out << "  <rect x=\"" << Number(box.at.x()) << "\" y=\"" << Number(box.at.y())
            << "\" width=\"" << Number(box.at.width()) << "\" height=\"" << Number(box.at.height())
            << "\" rx=\"" << Number(box.radius) << "\" fill=\"url(#g" << i << ")\"/>\n";
    }
    for (const TLine& line : picture.lines) {
        QStringList points;
        for (const QPointF& p : line.points) {
            points << Number(p.x()) + "," + Number(p.y());
        }
        out << "  <" << (line.closed ? "polygon" : "polyline") << " points=\"" << points.join(' ')
            << "\" fill=\"none\" stroke=\"" << Colour(line.colour) << "\" stroke-width=\""
            << Number(line.width) << "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>\n";
    }
    out << "</svg>\n";
    return out.status() == QTextStream::Ok;
}

bool WritePng(const TPicture& picture, int size, const QString& path) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / kUnits, size / kUnits);
    for (const TBox& box : picture.boxes) {
        QLinearGradient gradient(box.at.topLeft(), box.at.bottomLeft());
        gradient.setColorAt(0, box.top);
        gradient.setColorAt(1, box.bottom);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(box.at, box.radius, box.radius);
    }
    for (const TLine& line : picture.lines) {
        QPen pen(line.colour, line.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        line.closed ? painter.drawPolygon(line.points) : painter.drawPolyline(line.points);
    }
    painter.end();
    return image.save(path, "PNG");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_icon <output folder> <size>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const TPicture picture = Icon();
    if (!WriteSvg(picture, folder + "/twincam.svg")) {
        std::fprintf(stderr, "make_icon: cannot write %s/twincam.svg\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const int size = QString(argv[i]).toInt();
        const QString path = QString("%1/twincam-%2.png").arg(folder).arg(size);
        if (size < 16 || size > 1024 || !WritePng(picture, size, path)) {
            std::fprintf(stderr, "make_icon: cannot draw %s at %s pixels\n", argv[1], argv[i]);
            return 1;
        }
    }
    return 0;
}
