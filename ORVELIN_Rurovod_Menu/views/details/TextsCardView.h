#pragma once

#include <QString>

#include "views/details/DetailsCardBackground.h"

class TextView;

// Two rows of label and value (medium 12) on the card background: the label at the
// leading edge, the value at the trailing edge. The values can fade their changes in.
class TextsCardView : public DetailsCardBackground {
    Q_OBJECT
public:
    TextsCardView(const QString& firstLabel, const QString& secondLabel, bool animatesValues, QWidget* parent = nullptr);

    void setValues(const QString& first, const QString& second);

private:
    TextView* firstValue_;
    TextView* secondValue_;
};
