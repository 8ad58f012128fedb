#pragma once
// The control panel: the formula and the view, light and domain settings as
// text fields, Start and Exit. Its creation creates the view window, which
// holds the plot state. The handlers are the panel's; the work is the core's.
#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QTimer>
#include <QWidget>

#include "document/document.h"
#include "overlay/axes_box.h"
#include "plot/render_pass.h"
#include "ui/animate_window.h"
#include "ui/animation_player.h"
#include "ui/layout_scale.h"
#include "ui/level_of_detail.h"
#include "ui/parameters_window.h"
#include "ui/surfaces_window.h"
#include "ui/live_passes.h"
#include "ui/settings_actions.h"
#include "ui/turning.h"
#include "ui/view_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TControl_Panel : public QWidget {
    Q_OBJECT

public:
    explicit TControl_Panel(QWidget* parent = nullptr);
    ~TControl_Panel() override;

    TDraw3DWindow* Draw3D() const { return draw3D_.get(); }
    TSurfacesWindow* Surfaces() const { return surfaces_.get(); }
    TParametersWindow* Parameters() const { return parameters_.get(); }
    TAnimateWindow* Animate() const { return animate_.get(); }
    TAnimationPlayer* Player() const { return player_; }
    QLineEdit* Field(TField field) const { return fields_[static_cast<int>(field)]; }
    TFieldTexts FieldTexts() const;
    // What Start draws: the fields, and the options of the view window at its picture's size.
    TDocument Document() const;
    // Puts an opened document into the fields and the view window (its
    // picture at the document's size) and draws it as Start does. A file
    // without the top edge gets it by the proportion rule, as on the command line.
    void Open(const TSettingsRead& read);
    // Open, Save Settings As and the Recent list of both windows.
    TSettingsActions* SettingsActions() const { return settingsActions_; }

    // Event handlers.
    void Plocha();    // Start
    // Writes the picture of the fields as an SVG or PDF file (by its name).
    void SaveVector(const QString& path);
    void Exit();
    void SetY2();     // the focus leaves EditX1, EditX2, EditY1 or EditBoundX1
    void SetDraw3D(); // creation of the panel
    void Resized();   // the view window's size has settled
    void Fit();       // "Fit to window": the window fields, then Start

    // How long a pass runs before the progress dialog shows.
    std::chrono::milliseconds ProgressDelay{500};
    // How long after its last notch the wheel is at rest.
    std::chrono::milliseconds WheelRest{300};

    // A pass for the mouse is running or waiting to run, or the wheel has
    // not yet come to rest.
    bool Turning() const { return live_.Busy() || wheelSettle_.isActive(); }
    // What the passes just before took per cell; the passes that follow the
    // mouse are made coarse from it.
    TPassTimes PassTimes;

    // The controls, in tab order.
    QPushButton* Start_Button;
    QLabel* StaticText10;
    QLabel* StaticText14;
    QLabel* StaticText15;
    QLabel* StaticText16;
    QLineEdit* EditX1;
    QLineEdit* EditX2;
    QLineEdit* EditY1;
    QLineEdit* EditY2;
    QPushButton* Exit_Button;
    QLabel* StaticText1;
    QLineEdit* EditBoundX1;
    QLineEdit* EditBoundX2;
    QLineEdit* EditBoundY1;
    QLineEdit* EditBoundY2;
    QLabel* StaticText2;
    QLabel* StaticText3;
    QLineEdit* EditRov;
    QLabel* StaticText4;
    QLabel* StaticText5;
    QLabel* StaticText6;
    QLineEdit* EditAlfa;
    QLineEdit* EditBeta;
    QLabel* StaticText7;
    QLineEdit* EditD;
    QLabel* StaticText8;
    QLineEdit* EditSegmX;
    QLineEdit* EditSegmY;
    QLabel* StaticText23;
    QLineEdit* EditLight;
    QLabel* StaticText24;
    QLineEdit* EditGloss;
    QLabel* StaticText25;
    QLineEdit* EditDisp;
    QLabel* StaticText12;
    QLineEdit* EditAlfaLight;
    QLineEdit* EditBetaLight;
    QLabel* StaticText13;
    QLabel* StaticText17;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* Edit(TField field, int left, int top, int width, int height);
    void EndProgram();
    void ConnectParameters(); // the Parameters window edits and slides as the view turns
    void ConnectAnimate();    // the Animate window plays in the view window and saves
    void StopAnimation();
    std::unique_ptr<TPassJob> StartLivePass();
    std::function<void()> ShowViewSoon();
    // Shows what a pass left: the new picture, or its error as after Start.
    void Settle(TPassResult& result);
    void Show(TPassResult& result);
    // The error box for a failed pass, its hints below the text.
    void Report(const TPassOutcome& outcome, const std::exception_ptr& fault, const QString& hint);
    static QString HintsOf(const TPassResult& result);

    // The mouse over the view window.
    void DragStarted(bool light);
    void Dragged(QPoint offset);
    void DragEnded();
    void WheelTurned(int notches);
    void Zoomed(int notches, QPointF at);
    void PanStarted();
    void Panned(QPoint offset);
    void PanEnded();
    // Writes the window fields of texts into the panel.
    void SetWindowFields(const TFieldTexts& texts);
    // The mouse starts or stops turning the view (a drag, or the wheel until
    // it rests).
    bool Following() const { return dragging_ || wheelSettle_.isActive(); }
    void FollowingStarts();
    void FollowingEnded();
    void LivePassEnded(TPassResult& result);
    void ShowFullPassSoon();
    void ReportLiveFailure();

    const TLayoutScale scale_; // the design's pixels at the screen's font DPI
    std::array<QLineEdit*, FieldCount> fields_{};
    std::unique_ptr<TDraw3DWindow> draw3D_;
    std::unique_ptr<TSurfacesWindow> surfaces_;
    std::unique_ptr<TParametersWindow> parameters_;
    std::unique_ptr<TAnimateWindow> animate_;
    TAnimationPlayer* player_ = nullptr; // the view window's child
    // The data file the surface was read from (TDocument::Data) and its checksum then.
    std::string data_, dataChecksum_;
    TLivePasses live_;
    bool dragging_ = false;
    bool turningLight_ = false; // the drag turns the light, not the view
    QTimer wheelSettle_;        // runs from each notch until the wheel rests
    bool fullOwed_ = false;     // a coarse pass ran since the last one on the fields' own grid
    std::optional<TAngles> turnFrom_;
    std::optional<TDocument> panFrom_;      // the document as the middle button went down
    std::optional<TAxesBox> drawnBox_;      // around the surface last drawn, for Ctrl + wheel
    struct TFailure {
        TPassOutcome Outcome;
        std::exception_ptr Fault;
        QString Hint;
    };
    std::optional<TFailure> liveFailure_; // the last pass for the mouse failed
    bool sized_ = false;
    TSettingsActions* settingsActions_ = nullptr;
    bool pictureShown_ = false; // a pass has drawn into the view window
};
