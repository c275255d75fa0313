#pragma once

#include <QWidget>
#include <memory>

class VMFactory;

// The popover's root view.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 370;

    explicit MainView(std::shared_ptr<VMFactory> factory, QWidget* parent = nullptr);

private:
    std::shared_ptr<VMFactory> factory_;
};
