#pragma once

#include "model/ParameterImage.h"
#include "pages/PageContext.h"

#include <QWidget>

#include <vector>

namespace mivo {

// The small flag beside a value box whose byte differs from the reference image. A shape with a
// dark rim, not a colour alone, so that it reads on a dark page and a light one alike.
class ChangeMark : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 9;
    explicit ChangeMark(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The marks of one page: each value box with the byte it shows.
class ChangeMarks {
public:
    explicit ChangeMarks(QWidget* page) : page_(page) {}

    void watch(QWidget* box, OffsetFn offset);
    // Shows a mark beside every shown box whose byte differs from `reference`.
    void update(const ParameterImage& image, const ParameterImage& reference);
    // The boxes marked now, for tests and the screenshots.
    std::vector<QWidget*> markedBoxes() const;

private:
    struct Entry {
        QWidget* box;
        OffsetFn offset;
        ChangeMark* mark = nullptr;
    };
    QWidget* page_;
    std::vector<Entry> entries_;
};

} // namespace mivo
