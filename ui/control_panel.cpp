#include "ui/control_panel.h"

#include "ui/animation_save.h"
#include "ui/colour_menu.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWindow>

#include <cmath>

#include "document/data_file.h"
#include "document/hints.h"
#include "document/options.h"
#include "document/settings_file.h"
#include "export/picture_file.h"
#include "framing/fit.h"
#include "framing/outside.h"
#include "framing/proportion.h"
#include "framing/surface_box.h"
#include "framing/view_warnings.h"
#include "framing/zoom.h"
#include "overlay/axes.h"
#include "raster/draw.h"
#include "ui/error_report.h"
#include "ui/layout_scale.h"

namespace {

// The panel as designed, frame included.
constexpr int OuterWidth = 424;
constexpr int OuterHeight = 271;
constexpr int MinimumTextHeight = 8;
// The full pass after the mouse lets go shows a sign once it runs this long.
constexpr int FullPassSignMs = 200;

QFont Sized(QFont font, int pixelHeight)
{
    font.setPixelSize(pixelHeight);
    return font;
}

QPushButton* Button(QWidget* panel, const TLayoutScale& s, const char* name, int left, int top, int width, int height,
                    const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), panel);
    button->setObjectName(name);
    button->setGeometry(s(left), s(top), s(width), s(height));
    return button;
}

QLabel* Label(QWidget* panel, const TLayoutScale& s, const char* name, int left, int top, int width, int height,
              const char* text, int fontHeight)
{
    auto* label = new QLabel(QString::fromUtf8(text), panel);
    label->setObjectName(name);
    label->setGeometry(s(left), s(top), s(width), s(height));
    width = s(width);
    fontHeight = s(fontHeight);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The stand-ins for the designed font run wider than it; the text gets
    // the designed height unless it would then overflow the designed width.
    QFont font = Sized(panel->font(), fontHeight);
    while (font.pixelSize() > s(MinimumTextHeight) && QFontMetrics(font).horizontalAdvance(label->text()) > width)
        font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
    return label;
}

} // namespace

TControl_Panel::TControl_Panel(QWidget* parent)
    : QWidget(parent), scale_(logicalDpiY()),
      live_([this] { return StartLivePass(); }, [this](TPassResult& result) { LivePassEnded(result); }, this)
{
    setWindowTitle(QStringLiteral("Linear Perspective - Control Panel"));
    move(6, 43);
    resize(scale_(OuterWidth), scale_(OuterHeight));
    // The designed font first, then sans-serif faces of similar width.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Arial"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans Condensed")});
    font.setStyleHint(QFont::SansSerif);
    setFont(Sized(font, scale_(10)));

    // The form: every control at its left, top, width and height, created in
    // tab order so that the focus chain follows it.
    Start_Button = Button(this, scale_, "Start_Button", 268, 162, 40, 20, "Start");
    StaticText10 = Label(this, scale_, "StaticText10", 26, 33, 76, 20, "Perspective", 15);
    StaticText14 = Label(this, scale_, "StaticText14", 151, 33, 39, 20, "Scale", 15);
    StaticText15 = Label(this, scale_, "StaticText15", 151, 59, 20, 20, "x =", 15);
    StaticText16 = Label(this, scale_, "StaticText16", 151, 85, 21, 20, "y =", 15);
    EditX1 = Edit(TField::EditX1, 177, 59, 40, 21);
    EditX2 = Edit(TField::EditX2, 223, 59, 39, 21);
    EditY1 = Edit(TField::EditY1, 177, 85, 40, 21);
    EditY2 = Edit(TField::EditY2, 223, 85, 39, 21);
    Exit_Button = Button(this, scale_, "Exit_Button", 268, 188, 40, 20, "Exit");
    StaticText1 = Label(this, scale_, "StaticText1", 164, 143, 91, 20, "Function Limits", 15);
    EditBoundX1 = Edit(TField::EditBoundX1, 177, 162, 40, 21);
    EditBoundX2 = Edit(TField::EditBoundX2, 223, 162, 39, 21);
    EditBoundY1 = Edit(TField::EditBoundY1, 177, 188, 40, 21);
    EditBoundY2 = Edit(TField::EditBoundY2, 223, 188, 39, 21);
    StaticText2 = Label(this, scale_, "StaticText2", 151, 162, 20, 20, "x =", 15);
    StaticText3 = Label(this, scale_, "StaticText3", 151, 188, 21, 20, "y =", 15);
    EditRov = Edit(TField::EditRov, 59, 7, 241, 21);
    StaticText4 = Label(this, scale_, "StaticText4", 13, 7, 38, 20, "f(x,y)=", 15);
    StaticText5 = Label(this, scale_, "StaticText5", 7, 59, 93, 20, "Horizont. angle", 15);
    StaticText6 = Label(this, scale_, "StaticText6", 7, 85, 86, 20, "Vertical angle", 15);
    EditAlfa = Edit(TField::EditAlfa, 98, 59, 39, 21);
    EditBeta = Edit(TField::EditBeta, 98, 85, 39, 21);
    StaticText7 = Label(this, scale_, "StaticText7", 7, 111, 72, 20, "Center Dist.", 15);
    EditD = Edit(TField::EditD, 98, 111, 39, 21);
    StaticText8 = Label(this, scale_, "StaticText8", 210, 33, 106, 20, "No. of Segments.", 15);
    EditSegmX = Edit(TField::EditSegmX, 268, 59, 40, 21);
    EditSegmY = Edit(TField::EditSegmY, 268, 85, 40, 21);
    StaticText23 = Label(this, scale_, "StaticText23", 317, 57, 32, 20, "Light", 15);
    EditLight = Edit(TField::EditLight, 358, 57, 40, 21);
    StaticText24 = Label(this, scale_, "StaticText24", 318, 83, 38, 20, "Shine", 15);
    EditGloss = Edit(TField::EditGloss, 358, 83, 40, 21);
    StaticText25 = Label(this, scale_, "StaticText25", 322, 109, 32, 20, "Disp", 15);
    EditDisp = Edit(TField::EditDisp, 358, 109, 40, 21);
    StaticText12 = Label(this, scale_, "StaticText12", 8, 136, 32, 20, "Light", 13);
    EditAlfaLight = Edit(TField::EditAlfaLight, 106, 162, 41, 21);
    EditBetaLight = Edit(TField::EditBetaLight, 106, 188, 41, 21);
    StaticText13 = Label(this, scale_, "StaticText13", 7, 163, 93, 20, "Horizont. angle", 15);
    StaticText17 = Label(this, scale_, "StaticText17", 7, 189, 86, 20, "Vertical angle", 15);

    EditY2->setEnabled(false);
    connect(Start_Button, &QPushButton::clicked, this, &TControl_Panel::Plocha);
    connect(Exit_Button, &QPushButton::clicked, this, &TControl_Panel::Exit);
    for (QLineEdit* edge : {EditX1, EditX2, EditY1, EditBoundX1})
        edge->installEventFilter(this);
    wheelSettle_.setSingleShot(true);
    connect(&wheelSettle_, &QTimer::timeout, this, [this] { Guarded(this, [&] { FollowingEnded(); }); });

    surfaces_ = std::make_unique<TSurfacesWindow>(EditRov);
    // An edited row draws the picture again, as Start.
    connect(surfaces_.get(), &TSurfacesWindow::edited, this, &TControl_Panel::Plocha);
    ConnectParameters();
    SetDraw3D();
    ConnectAnimate();
    settingsActions_ = new TSettingsActions([this] { return Document(); },
                                            [this](const TSettingsRead& read) { Open(read); }, this);
    settingsActions_->AddTo(this);
    settingsActions_->AddTo(draw3D_.get());
    // EditY2's design text is out of proportion with the other defaults;
    // running the rule once the view window has its size keeps the first
    // picture from being stretched.
    SetY2();
}

TControl_Panel::~TControl_Panel() = default;

void TControl_Panel::ConnectParameters()
{
    parameters_ = std::make_unique<TParametersWindow>();
    connect(parameters_.get(), &TParametersWindow::edited, this, &TControl_Panel::Plocha);
    // A slider redraws as the mouse turning the view does: a lighter grid
    // while it moves, the fields' own once it rests.
    connect(parameters_.get(), &TParametersWindow::slideStarted, this, [this] {
        Guarded(this, [&] {
            FollowingStarts();
            dragging_ = true;
        });
    });
    connect(parameters_.get(), &TParametersWindow::slid, this, [this] {
        Guarded(this, [&] {
            if (!dragging_) { // a key: at rest as the wheel is, a moment after the last
                FollowingStarts();
                wheelSettle_.start(WheelRest);
            }
            live_.Request();
        });
    });
    connect(parameters_.get(), &TParametersWindow::slideEnded, this, [this] {
        Guarded(this, [&] {
            dragging_ = false;
            FollowingEnded();
        });
    });
}

void TControl_Panel::ConnectAnimate()
{
    animate_ = std::make_unique<TAnimateWindow>();
    player_ = new TAnimationPlayer(draw3D_.get());
    connect(animate_.get(), &TAnimateWindow::playRequested, this, [this] {
        Guarded(this, [&] {
            const TDocument doc = Document();
            const TResult<TAnimation> animation = animate_->Animation(doc);
            if (!animation) return ShowErrorBox(animate_.get(), QString::fromStdString(animation.Reason()));
            live_.Drop();
            player_->Play(doc, *animation);
            animate_->SetPlaying(true);
        });
    });
    // Stopped, or played through: the view shows what Start draws again.
    connect(animate_.get(), &TAnimateWindow::stopRequested, this, &TControl_Panel::Plocha);
    connect(player_, &TAnimationPlayer::ended, this, [this](const QString& error) {
        if (!error.isEmpty()) ShowErrorBox(animate_.get(), error);
        Plocha();
    });
    connect(animate_.get(), &TAnimateWindow::saveRequested, this, [this](const QString& path) {
        Guarded(this, [&] {
            const TDocument doc = Document();
            const TResult<TAnimation> animation = animate_->Animation(doc);
            if (!animation) return ShowErrorBox(animate_.get(), QString::fromStdString(animation.Reason()));
            SaveAnimation(animate_.get(), doc, *animation, path, ProgressDelay);
        });
    });
    connect(draw3D_.get(), &TDraw3DWindow::animateRequested, this, [this] {
        animate_->Offer(Document());
        animate_->show();
        animate_->raise();
        animate_->activateWindow();
    });
}

void TControl_Panel::StopAnimation()
{
    player_->Stop();
    animate_->SetPlaying(false);
}

QLineEdit* TControl_Panel::Edit(TField field, int left, int top, int width, int height)
{
    auto* edit = new QLineEdit(QString::fromStdString(Text(DefaultFieldTexts(), field)), this);
    edit->setObjectName(FieldName(field));
    edit->setGeometry(scale_(left), scale_(top), scale_(width), scale_(height));
    // What the field means, in the words of the command line's help.
    for (const TOption& o : Options())
        if (o.Field == field)
            // The option's name with hyphens that do not break, so it
            // stays on one line.
            edit->setToolTip(QStringLiteral("<p>%1 (<tt>%2</tt>)</p>")
                                 .arg(QString::fromUtf8(o.Help).toHtmlEscaped(),
                                      QString::fromUtf8("--" + std::string(o.Name)).replace(u'-', QChar(0x2011))));
    // Enter draws as Start does, the window's top edge first brought into
    // proportion as leaving the field would.
    connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
        if (edit == EditX1 || edit == EditX2 || edit == EditY1 || edit == EditBoundX1) SetY2();
        Plocha();
    });
    fields_[static_cast<int>(field)] = edit;
    return edit;
}

TDocument TControl_Panel::Document() const
{
    TDocument doc;
    doc.Fields = FieldTexts();
    // The next picture takes the client area's size.
    doc.Width = draw3D_->width();
    doc.Height = draw3D_->height();
    doc.Options = draw3D_->Options();
    doc.Surfaces = surfaces_->Further();
    doc.Options.Parameters = parameters_->Parameters();
    doc.Solid = draw3D_->Solid();
    if (doc.Options.Data) {
        doc.Data = data_;
        doc.DataChecksum = dataChecksum_;
    }
    return doc;
}

void TControl_Panel::Open(const TSettingsRead& read)
{
    TDocument doc = read.Doc;
    // A surface from a data file: read before anything changes, so that a
    // file that cannot be read changes nothing.
    if (!doc.Data.empty()) {
        std::string warning;
        if (const std::string err = LoadData(doc, warning); !err.empty())
            return ShowErrorBox(draw3D_.get(), QString::fromStdString(err));
        if (!warning.empty()) ShowErrorBox(draw3D_.get(), QString::fromStdString(warning));
    }
    data_ = doc.Data;
    dataChecksum_ = doc.DataChecksum;
    for (int i = 0; i < FieldCount; ++i)
        fields_[static_cast<size_t>(i)]->setText(QString::fromStdString(doc.Fields[static_cast<size_t>(i)]));
    if (doc.Width != draw3D_->Plot().Image.Width || doc.Height != draw3D_->Plot().Image.Height) {
        draw3D_->resize(doc.Width, doc.Height);
        SetupImage(draw3D_->Plot(), doc.Width, doc.Height);
    }
    draw3D_->SetOptions(doc.Options); // one picture for the whole document, drawn below
    draw3D_->SetSolid(doc.Solid);
    surfaces_->SetFurther(doc.Surfaces);
    parameters_->SetParameters(doc.Options.Parameters);
    if (std::none_of(read.Keys.begin(), read.Keys.end(),
                     [](const std::string& key) { return FindOption(key)->Field == TField::EditY2; }))
        SetY2();
    Plocha();
}

TFieldTexts TControl_Panel::FieldTexts() const
{
    TFieldTexts texts;
    for (int i = 0; i < FieldCount; ++i)
        texts[static_cast<size_t>(i)] = fields_[static_cast<size_t>(i)]->text().toStdString();
    return texts;
}

void TControl_Panel::SetDraw3D()
{
    Guarded(this, [&] {
        draw3D_ = std::make_unique<TDraw3DWindow>();
        TDraw3DWindow* view = draw3D_.get();
        view->resize(500, 500);
        SetupImage(view->Plot(), 500, 500);
        view->move(430, 40);
        view->SetCaption(QStringLiteral("z=f(x,y) - Light and Shine"));
        view->show();

        // The view window is the main window: its close box ends the program.
        connect(view, &TDraw3DWindow::closed, this, [this] { Guarded(this, [&] { EndProgram(); }); });
        connect(view, &TDraw3DWindow::dragStarted, this, &TControl_Panel::DragStarted);
        connect(view, &TDraw3DWindow::dragged, this, &TControl_Panel::Dragged);
        connect(view, &TDraw3DWindow::dragEnded, this, &TControl_Panel::DragEnded);
        connect(view, &TDraw3DWindow::wheelTurned, this, &TControl_Panel::WheelTurned);
        connect(view, &TDraw3DWindow::zoomed, this, &TControl_Panel::Zoomed);
        connect(view, &TDraw3DWindow::panStarted, this, &TControl_Panel::PanStarted);
        connect(view, &TDraw3DWindow::panned, this, &TControl_Panel::Panned);
        connect(view, &TDraw3DWindow::panEnded, this, &TControl_Panel::PanEnded);
        connect(view, &TDraw3DWindow::fitRequested, this, &TControl_Panel::Fit);
        // The view window's keys (Ctrl+S, Ctrl+C, F) work from the panel too;
        // a field keeps the keys it types or copies with.
        addActions(view->actions());
        connect(view, &TDraw3DWindow::doubleClicked, this, &TControl_Panel::Plocha);
        // The picture follows the item at once, drawn as Start draws it.
        connect(view, &TDraw3DWindow::optionsChanged, this, &TControl_Panel::Plocha);
        connect(view, &TDraw3DWindow::resizeSettled, this, &TControl_Panel::Resized);
        connect(view, &TDraw3DWindow::surfacesRequested, this, [this] {
            surfaces_->show();
            surfaces_->raise();
            surfaces_->activateWindow();
        });
        connect(view, &TDraw3DWindow::parametersRequested, this, [this] {
            parameters_->show();
            parameters_->raise();
            parameters_->activateWindow();
        });
        connect(view, &TDraw3DWindow::vectorSaveRequested, this, &TControl_Panel::SaveVector);
        // The actions come later in the constructor.
        connect(view, &TDraw3DWindow::pictureSaved, this,
                [this](const QString& path) { settingsActions_->Remember(path); });
    });
}

void TControl_Panel::Plocha()
{
    Guarded(this, [&] {
        // Start draws what the fields say now; a turn still drawing, or an
        // animation playing, is moot.
        StopAnimation();
        live_.Drop();
        wheelSettle_.stop();
        fullOwed_ = false;
        liveFailure_.reset();
        draw3D_->SetNote({});
        TPassResult result = RunModalPass(draw3D_->PassPlot(), Document(), ShowViewSoon(),
                                          draw3D_.get(), ProgressDelay);
        Settle(result);
    });
}

void TControl_Panel::Resized()
{
    Guarded(this, [&] {
        const TImage& image = draw3D_->Plot().Image;
        if (draw3D_->width() < 1 || draw3D_->height() < 1) return; // minimised: nothing to draw into
        if (image.Width == draw3D_->width() && image.Height == draw3D_->height()) return;
        // The top edge keeps the window on the picture plane in the client
        // area's proportions, and the picture is drawn again at the new size.
        SetY2();
        if (!pictureShown_) return;
        StopAnimation(); // its frames are of the old size
        live_.Request();
        ShowFullPassSoon();
    });
}

void TControl_Panel::Fit()
{
    Guarded(this, [&] {
        // Settings that cannot be framed are drawn as they are, so that Start's
        // report says what is wrong with them.
        TDocument doc = Document();
        if (const TResult<TFraming> fit = FitWindow(doc)) {
            ApplyFraming(doc, *fit);
            EditD->setText(QString::fromStdString(Text(doc.Fields, TField::EditD)));
            SetWindowFields(doc.Fields);
        }
    });
    Plocha();
}

void TControl_Panel::SetWindowFields(const TFieldTexts& texts)
{
    for (TField edge : {TField::EditX1, TField::EditX2, TField::EditY1, TField::EditY2})
        Field(edge)->setText(QString::fromStdString(Text(texts, edge)));
}

void TControl_Panel::SaveVector(const QString& path)
{
    Guarded(this, [&] {
        // The picture shown, drawn again as shapes from what the fields say
        // now; the file keeps those settings, as a PNG does.
        const TDocument doc = Document();
        const TResult<std::string> settings = SettingsText(doc);
        const std::string native = QFile::encodeName(path).toStdString();
        const TResult<TPassOutcome> drawn =
            WriteVectorPicture(*PictureFormatOf(native), doc, settings ? *settings : std::string(), native);
        if (drawn && drawn->End == TPassEnd::Error) return Report(*drawn, {}, {});
        if (!drawn)
            ShowErrorBox(draw3D_.get(), QString::fromStdString(drawn.Reason()));
        else if (!settings)
            ShowErrorBox(draw3D_.get(), NoSettingsKept(settings.Reason()));
        else if (const TPictureFormat format = *PictureFormatOf(native);
                 format == TPictureFormat::Svg || format == TPictureFormat::Pdf)
            settingsActions_->Remember(path); // it keeps its settings; a 3D file keeps none
    });
}

void TControl_Panel::Exit()
{
    Guarded(this, [&] {
        draw3D_->hide();
        EndProgram();
    });
}

void TControl_Panel::EndProgram()
{
    // Event processing stops once this handler returns.
    live_.Drop();
    wheelSettle_.stop();
    QCoreApplication::exit(0);
}

void TControl_Panel::SetY2()
{
    Guarded(this, [&] {
        const std::optional<TTopEdge> edge = TopEdge(FieldTexts(), draw3D_->width(), draw3D_->height());
        if (!edge) return;
        TDraw3D& plot = draw3D_->Plot(); // the window as the pass will read it
        plot.X1 = edge->X1, plot.X2 = edge->X2, plot.Y1 = edge->Y1, plot.Y2 = edge->Y2;
        EditY2->setText(QString::fromStdString(edge->Text));
    });
}

bool TControl_Panel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) SetY2();
    return QWidget::eventFilter(watched, event);
}

void TControl_Panel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (sized_) return;
    sized_ = true;
    // The design size is the outer one; the frame is known once the window exists.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    resize(scale_(OuterWidth) - frame.left() - frame.right(), scale_(OuterHeight) - frame.top() - frame.bottom());
}

std::function<void()> TControl_Panel::ShowViewSoon()
{
    // Asked for on the thread of the pass; the window is shown on the GUI thread.
    return [view = draw3D_.get()] { QMetaObject::invokeMethod(view, [view] { view->show(); }, Qt::QueuedConnection); };
}

std::unique_ptr<TPassJob> TControl_Panel::StartLivePass()
{
    // While the mouse turns the view, a lighter grid keeps the picture moving;
    // once it stops, the fields' own grid.
    TDocument doc = Document();
    const TFieldTexts texts = doc.Fields;
    const int32_t smooth = doc.Options.Smooth;
    if (Following()) {
        doc.Fields = CoarseTexts(texts, PassTimes.SecondsPerCell());
        doc.Options.Smooth = 1; // smooth edges once the mouse lets go
    }
    fullOwed_ = doc.Fields != texts || doc.Options.Smooth != smooth;
    return std::make_unique<TPassJob>(draw3D_->PassPlot(), std::move(doc), ShowViewSoon());
}

void TControl_Panel::Settle(TPassResult& result)
{
    if (!result.Fault && result.Outcome.End == TPassEnd::Drawn)
        Show(result);
    else
        Report(result.Outcome, result.Fault, HintsOf(result));
}

void TControl_Panel::Show(TPassResult& result)
{
    PassTimes.Add(result.Record.Columns * result.Record.Rows, result.Seconds);
    pictureShown_ = true;
    drawnBox_ = AxesBoxOf(result.Record);
    draw3D_->SetOutside(SurfaceOutside(result.Plot, result.Record));
    QStringList warnings;
    for (const std::string& warning : SettingsWarnings(result.Doc.Fields)) warnings << QString::fromStdString(warning);
    // Odd settings already say why the ground looks wrong.
    if (warnings.isEmpty() && OutOfProportion(result.Record)) warnings << QString::fromUtf8(ProportionNote);
    for (const TViewWarning* warning : ViewWarnings(result.Plot, result.Record, result.Doc))
        warnings << QString::fromUtf8(warning->Note);
    draw3D_->SetWarnings(warnings);
    std::vector<TParameter> parameters;
    ParameterValues(result.Doc.Options.Parameters, parameters); // sound: the pass drew with them
    TSurfaceReadout readout(result.Plot, result.Doc.Fields, std::move(result.Record), result.Doc.Surfaces,
                            std::move(result.SurfaceOfPixel), std::move(parameters), result.Doc.Options.Data);
    draw3D_->ShowDrawn(std::move(result.Plot), std::move(readout), result.Doc);
}

QString TControl_Panel::HintsOf(const TPassResult& result)
{
    std::vector<std::string> hints;
    if (result.Fault) {
        try {
            std::rethrow_exception(result.Fault);
        } catch (const FloatFault& fault) {
            hints = FaultHints(result.Doc, fault, result.Plot);
        } catch (...) {
        }
    } else {
        hints = PassHints(result.Doc, result.Outcome, result.Plot);
    }
    QStringList lines;
    for (const std::string& hint : hints) lines << QString::fromStdString(hint);
    return lines.join('\n');
}

void TControl_Panel::Report(const TPassOutcome& outcome, const std::exception_ptr& fault, const QString& hint)
{
    if (fault) {
        try {
            std::rethrow_exception(fault);
        } catch (const FloatFault& floatFault) {
            return ReportFault(this, floatFault, hint);
        }
    }
    if (outcome.End != TPassEnd::Error) return; // a cancelled pass ends quietly
    ShowErrorBox(this, QString::fromStdString(outcome.Err), hint);
    if (!outcome.BadField) return;
    QLineEdit* field = Field(*outcome.BadField);
    if (!field->isEnabled()) return;
    activateWindow();
    field->setFocus(Qt::OtherFocusReason);
    field->selectAll();
}

void TControl_Panel::DragStarted(bool light)
{
    Guarded(this, [&] {
        FollowingStarts();
        dragging_ = true;
        turningLight_ = light;
        const QLineEdit* alfa = light ? EditAlfaLight : EditAlfa;
        const QLineEdit* beta = light ? EditBetaLight : EditBeta;
        turnFrom_ = TurnStart(alfa->text().toStdString(), beta->text().toStdString());
    });
}

void TControl_Panel::Dragged(QPoint offset)
{
    Guarded(this, [&] {
        if (!turnFrom_) return; // an angle that is not a number gives nothing to turn from
        const TAngles to = turningLight_ ? TurnedLight(*turnFrom_, offset.x(), offset.y())
                                         : Turned(*turnFrom_, offset.x(), offset.y());
        QLineEdit* alfaField = turningLight_ ? EditAlfaLight : EditAlfa;
        QLineEdit* betaField = turningLight_ ? EditBetaLight : EditBeta;
        const QString alfa = QString::fromStdString(AngleText(to.Alfa));
        const QString beta = QString::fromStdString(AngleText(to.Beta));
        if (alfa == alfaField->text() && beta == betaField->text()) return;
        alfaField->setText(alfa);
        betaField->setText(beta);
        live_.Request();
    });
}

void TControl_Panel::DragEnded()
{
    Guarded(this, [&] {
        dragging_ = false;
        turnFrom_.reset();
        FollowingEnded();
    });
}

void TControl_Panel::WheelTurned(int notches)
{
    Guarded(this, [&] {
        std::optional<std::string> distance = DistanceAfter(EditD->text().toStdString(), notches);
        if (!distance) return;
        // Nearer, the eye stops short of the box around the surface drawn last.
        if (notches > 0 && drawnBox_) {
            distance = EyeStoppedAt(*drawnBox_, FieldTexts(), *distance);
            if (!distance) return;
        }
        FollowingStarts();
        wheelSettle_.start(WheelRest);
        EditD->setText(QString::fromStdString(*distance));
        live_.Request();
    });
}

void TControl_Panel::Zoomed(int notches, QPointF at)
{
    Guarded(this, [&] {
        TDocument doc = Document();
        if (!::Zoomed(doc, at.x(), at.y(), std::pow(ZoomPerNotch, notches))) return;
        FollowingStarts();
        wheelSettle_.start(WheelRest);
        SetWindowFields(doc.Fields);
        live_.Request();
    });
}

void TControl_Panel::PanStarted()
{
    Guarded(this, [&] {
        FollowingStarts();
        dragging_ = true;
        panFrom_ = Document();
    });
}

void TControl_Panel::Panned(QPoint offset)
{
    Guarded(this, [&] {
        if (!panFrom_) return;
        TDocument doc = *panFrom_;
        if (!::Panned(doc, offset.x(), offset.y())) return;
        if (doc.Fields == FieldTexts()) return;
        SetWindowFields(doc.Fields);
        live_.Request();
    });
}

void TControl_Panel::PanEnded()
{
    Guarded(this, [&] {
        dragging_ = false;
        panFrom_.reset();
        FollowingEnded();
    });
}

void TControl_Panel::FollowingStarts()
{
    StopAnimation(); // the mouse takes the view
    // A pass left running from before, such as the full one after the last
    // release, would only hold up the passes that follow the mouse now.
    if (Following() || !live_.Busy()) return;
    live_.Drop();
    fullOwed_ = true;
}

void TControl_Panel::FollowingEnded()
{
    if (Following()) return;
    if (!fullOwed_) {
        if (!live_.Busy()) ReportLiveFailure();
        return;
    }
    // The picture so far came from a lighter grid: draw the fields' own at
    // once, and let only that pass decide what is reported.
    live_.Drop();
    liveFailure_.reset();
    draw3D_->SetNote({});
    live_.Request();
    ShowFullPassSoon();
}

void TControl_Panel::ShowFullPassSoon()
{
    // A quiet sign in the title while the full grid draws, once it takes
    // long enough to be noticed; the pass's end replaces it.
    QTimer::singleShot(FullPassSignMs, this, [this] {
        if (live_.Busy() && !Following() && draw3D_->Note().isEmpty()) draw3D_->SetNote(tr("drawing the full grid…"));
    });
}

void TControl_Panel::LivePassEnded(TPassResult& result)
{
    // While the mouse works, a failed pass keeps the last good picture and
    // says why in the title; the box waits until the mouse lets go.
    if (!result.Fault && result.Outcome.End == TPassEnd::Drawn) {
        Show(result);
        draw3D_->SetNote({});
        liveFailure_.reset();
    } else if (result.Fault || result.Outcome.End == TPassEnd::Error) {
        liveFailure_ = TFailure{result.Outcome, result.Fault, HintsOf(result)};
        draw3D_->SetNote(result.Fault ? FaultText(result.Fault) : QString::fromStdString(result.Outcome.Err));
    }
    if (!Following() && !live_.Busy()) ReportLiveFailure();
}

void TControl_Panel::ReportLiveFailure()
{
    if (!liveFailure_) return;
    const TFailure failure = std::move(*liveFailure_);
    liveFailure_.reset();
    draw3D_->SetNote({});
    Report(failure.Outcome, failure.Fault, failure.Hint);
}
