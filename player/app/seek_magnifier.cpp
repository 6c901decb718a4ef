/*
 * A tool window with one horizontal scroll bar counted in whole seconds of the film. Update moves
 * the bar with its signals blocked. Drags, steps and slider release become SeekRequested with a
 * second, the left and right keys become StepRequested, and closing only hides the window and
 * emits Hidden. Its size, and its place where the window system allows it, persist in the Seek
 * section.
 */
#include "seek_magnifier.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "ini_file.h"
#include "platform/window_system.h"
#include "platform/translate.h"

namespace vortaq {

namespace {

const QString kSection = QStringLiteral("Seek");

struct Clock {
  int hours, minutes, seconds;
};

// Split rounds half up, treats NaN and negatives as 0, and caps at 9e15 so the cast fits. For
// example, 3725.5 becomes 3726, which is 1 h 2 min 6 s.
Clock Split(double v) {
  if (!std::isfinite(v) || v < 0) v = 0;
  if (v - std::floor(v) >= 0.5) v = std::floor(v) + 1;
  const long long whole = static_cast<long long>(std::min(v, 9.0e15));
  const long long hours = whole >= 3600 ? whole / 3600 : 0;
  const long long rest = whole - hours * 3600;
  return {static_cast<int>(hours), static_cast<int>(rest / 60), static_cast<int>(rest % 60)};
}

// WholeSeconds truncates instead of rounding and clamps to the int range, so 59.9 gives 59.
int WholeSeconds(double v) {
  if (!std::isfinite(v) || v <= 0) return 0;
  return v >= 2147483647.0 ? 2147483647 : static_cast<int>(v);
}

}  // namespace

// Given position 65 and duration 125.7, the caption reads "[00:01:05 65f] -> [00:02:06 125f]". The
// clock rounds the duration while the count truncates it.
QString SeekCaption(int position, double duration) {
  const Clock p = Split(position), d = Split(duration);
  return Tr("拡大鏡") + QString::asprintf(" [%02d:%02d:%02d %df] -> [%02d:%02d:%02d %df]", p.hours, p.minutes,
                           p.seconds, position, d.hours, d.minutes, d.seconds, WholeSeconds(duration));
}

TVRTQ_SEEK::TVRTQ_SEEK(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("TVRTQ_SEEK"));
  setWindowTitle(Tr("拡大鏡"));
  SC = new QScrollBar(Qt::Horizontal, this);
  SC->setObjectName(QStringLiteral("SC"));
  // The range stays 0..0 until the first Update.
  SC->setRange(0, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(SC);
  // The bar takes no focus of its own: the window's keys reach it through us.
  SC->setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(SC);
  // Filtering both the bar and the window catches the arrow keys wherever the focus is within the
  // window.
  SC->installEventFilter(this);
  installEventFilter(this);
  connect(SC, &QScrollBar::actionTriggered, this, &TVRTQ_SEEK::SC_Scroll);
  // Releasing the slider sends its final value.
  connect(SC, &QScrollBar::sliderReleased, this, [this] { emit SeekRequested(SC->value()); });
  connect(SC, &QScrollBar::valueChanged, this, &TVRTQ_SEEK::SC_Change);
  setGeometry(300, 300, 480, 70);
}

void TVRTQ_SEEK::Load(const IniFile& ini) {
  // A stored size is kept at no less than 80×40.
  setGeometry(ini.ReadInteger(kSection, QStringLiteral("SeekX"), 300),
              ini.ReadInteger(kSection, QStringLiteral("SeekY"), 300),
              std::max(80, ini.ReadInteger(kSection, QStringLiteral("SeekW"), 480)),
              std::max(40, ini.ReadInteger(kSection, QStringLiteral("SeekH"), 70)));
}

void TVRTQ_SEEK::Save(IniFile& ini) const {
  const QRect g = geometry();
  // Wayland tells no window its place: the stored one stays for X11.
  if (WindowPlacementAllowed()) {
    ini.WriteInteger(kSection, QStringLiteral("SeekX"), g.x());
    ini.WriteInteger(kSection, QStringLiteral("SeekY"), g.y());
  }
  ini.WriteInteger(kSection, QStringLiteral("SeekW"), g.width());
  ini.WriteInteger(kSection, QStringLiteral("SeekH"), g.height());
}

// Update sets the maximum to the whole seconds of the duration and the page step to a tenth of it,
// at least 1. For 125.7 s the page step is 12.
void TVRTQ_SEEK::Update(double duration, double position) {
  duration_ = duration;
  const QSignalBlocker quiet(SC);  // the engine's own progress is no seek
  SC->setMaximum(WholeSeconds(duration));
  SC->setPageStep(std::max(1, WholeSeconds(duration * 0.1)));
  // The bar is not moved while the user holds the slider or a step seek is still queued, so
  // playback progress cannot pull the bar back.
  if (!SC->isSliderDown() && !pendingStep_) SC->setValue(WholeSeconds(position));
  setWindowTitle(SeekCaption(SC->value(), duration_));
}

// A step of 0 or less still moves the bar by 1 second per line.
void TVRTQ_SEEK::SetStep(int seconds) {
  step_ = seconds;
  SC->setSingleStep(std::max(1, seconds));
}

void TVRTQ_SEEK::SC_Scroll(int action) {
  switch (action) {
    case QAbstractSlider::SliderMove:
      // A drag seeks as it goes; the new value is there once the action ends.
      QMetaObject::invokeMethod(this, [this] { emit SeekRequested(SC->value()); }, Qt::QueuedConnection);
      break;
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub:
    case QAbstractSlider::SliderToMinimum:
    case QAbstractSlider::SliderToMaximum:
      // Steps move the bar; playback follows when the scroll ends.
      pendingStep_ = true;
      QMetaObject::invokeMethod(this, [this] {
        if (SC->isSliderDown()) return;
        pendingStep_ = false;
        emit SeekRequested(SC->value());
      }, Qt::QueuedConnection);
      break;
    default:
      break;
  }
}

void TVRTQ_SEEK::SC_Change(int value) { setWindowTitle(SeekCaption(value, duration_)); }

bool TVRTQ_SEEK::eventFilter(QObject* watched, QEvent* event) {
  // The arrows move playback by the step, not the bar by its line.
  if ((watched == SC || watched == this) && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
      emit StepRequested(key == Qt::Key_Left ? -1 : 1);
      // The key is consumed so the bar's own line step does not also run.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TVRTQ_SEEK::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The stored step is applied again whenever the window appears.
  SetStep(step_);
}

void TVRTQ_SEEK::closeEvent(QCloseEvent* event) {
  hide();
  emit Hidden();
  // Ignoring the close keeps the widget alive, so it can be shown again with its state.
  event->ignore();
}

}  // namespace vortaq
