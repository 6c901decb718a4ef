/*
 * Draws the engine's picture in a plain widget through mpv's software render API. The constructor
 * creates a render context on the given handle and registers an update callback. That callback
 * queues RenderUpdate on the GUI thread, which repaints only when a new frame is ready. paintEvent
 * then renders into a QImage sized in device pixels and draws it. Without a context the widget
 * paints black, and a double click is passed on as DoubleClicked.
 */
#include "mpv_software_surface.h"

#include <mpv/client.h>
#include <mpv/render.h>

#include <QMouseEvent>
#include <QPainter>

namespace vortaq {

namespace {

// The argument is the surface passed at registration; it is queued so the widget is only touched
// on its own thread.
void OnRenderUpdate(void* surface) {
  // Called on an engine thread: only queue the redraw.
  QMetaObject::invokeMethod(static_cast<MpvSoftwareSurface*>(surface), "RenderUpdate", Qt::QueuedConnection);
}

}  // namespace

MpvSoftwareSurface::MpvSoftwareSurface(mpv_handle* mpv, QWidget* parent) : QWidget(parent) {
  // Every pixel is ours: Qt need not clear what the frame covers anyway.
  setAttribute(Qt::WA_OpaquePaintEvent);
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  // On failure render_ is cleared, so every later method treats the surface as having no engine
  // picture.
  if (mpv && mpv_render_context_create(&render_, mpv, params) < 0) render_ = nullptr;
  if (render_) mpv_render_context_set_update_callback(render_, OnRenderUpdate, this);
}

MpvSoftwareSurface::~MpvSoftwareSurface() {
  if (!render_) return;
  // The callback is removed first so the engine thread stops calling into this object before the
  // context goes.
  mpv_render_context_set_update_callback(render_, nullptr, nullptr);
  mpv_render_context_free(render_);
}

void MpvSoftwareSurface::RenderUpdate() {
  // Updates without a new frame cause no repaint.
  if (render_ && (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) update();
}

void MpvSoftwareSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const qreal ratio = devicePixelRatioF();
  // Example: 801 by 600 at ratio 1.25 gives 1001 by 750; the minimum of 1 keeps a collapsed
  // widget's image valid.
  const QSize size(std::max(1, static_cast<int>(width() * ratio)), std::max(1, static_cast<int>(height() * ratio)));
  if (!render_) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // QImage's rows start 32-bit aligned; RGB32 is B, G, R, 0xFF in memory.
  if (frame_.size() != size) frame_ = QImage(size, QImage::Format_RGB32);
  int wh[2] = {size.width(), size.height()};
  size_t stride = static_cast<size_t>(frame_.bytesPerLine());
  char format[] = "bgr0";
  mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, wh},
                               {MPV_RENDER_PARAM_SW_FORMAT, format},
                               {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                               {MPV_RENDER_PARAM_SW_POINTER, frame_.bits()},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  // A failed render shows black instead of whatever the buffer held.
  if (mpv_render_context_render(render_, params) < 0) frame_.fill(Qt::black);
  // With the ratio set, drawImage scales the device-pixel frame back to the widget's logical size.
  frame_.setDevicePixelRatio(ratio);
  painter.drawImage(QPoint(0, 0), frame_);
}

void MpvSoftwareSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  emit DoubleClicked();
  event->accept();
}

}  // namespace vortaq
