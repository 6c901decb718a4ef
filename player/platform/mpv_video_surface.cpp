/*
 * Draws mpv's video through its render API into a native window with its own OpenGL context. The
 * first expose makes the context and the render context, then draws; after that the engine's
 * update callback, called on an engine thread, queues RenderUpdate, which asks for an
 * UpdateRequest only when a new frame is due, and event() draws it. When the native window is
 * about to go, the render context is freed and the video track remembered; the next expose makes a
 * new render context and selects the track again. GrabPicture draws the same picture into an
 * offscreen image.
 */
#include "mpv_video_surface.h"

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <QExposeEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPlatformSurfaceEvent>

namespace vortaq {

namespace {

// mpv resolves its GL functions through whatever context is current on the calling thread, so
// Initialize makes context_ current before the render context is created; with none current it
// returns null.
void* GetProcAddress(void*, const char* name) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// The slot is looked up by its name, so RenderUpdate must stay a slot with exactly that name.
void OnRenderUpdate(void* surface) {
  // Called on an engine thread: only queue the redraw.
  QMetaObject::invokeMethod(static_cast<MpvVideoSurface*>(surface), "RenderUpdate", Qt::QueuedConnection);
}

}  // namespace

// The trial context is destroyed on return; only whether creation succeeded is kept.
bool OpenGLAvailable() {
  const QString platform = QGuiApplication::platformName();
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
  QOpenGLContext context;
  return context.create();
}

// The surface type has to be set before the native window exists.
MpvVideoSurface::MpvVideoSurface(mpv_handle* mpv) : mpv_(mpv) {
  setSurfaceType(QWindow::OpenGLSurface);
  // Keys stay with the main window and its key preview.
  setFlag(Qt::WindowDoesNotAcceptFocus);
}

// The render context frees GL resources, so context_ is made current first, and it is deleted only
// after the render context is gone.
MpvVideoSurface::~MpvVideoSurface() {
  if (context_) context_->makeCurrent(this);
  FreeRenderContext();
  if (context_) context_->doneCurrent();
  delete context_;
}

// Clearing the callback first stops further redraws being queued for a render context that is
// about to be freed; a second call does nothing.
void MpvVideoSurface::FreeRenderContext() {
  if (!render_) return;
  mpv_render_context_set_update_callback(render_, nullptr, nullptr);
  mpv_render_context_free(render_);
  render_ = nullptr;
}

// context_ survives a release, so after a native window is re-created only the render context is
// made again; on failure render_ stays null, ready() stays false and the next expose tries again.
bool MpvVideoSurface::Initialize() {
  if (render_) return true;
  if (!context_) {
    context_ = new QOpenGLContext(this);
    context_->setFormat(requestedFormat());
    if (!context_->create()) return false;
  }
  if (!context_->makeCurrent(this)) return false;
  // The null second field is the context pointer handed to GetProcAddress, which ignores it.
  mpv_opengl_init_params gl{GetProcAddress, nullptr};
  mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                               {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (mpv_render_context_create(&render_, mpv_, params) < 0) {
    render_ = nullptr;
    return false;
  }
  mpv_render_context_set_update_callback(render_, OnRenderUpdate, this);
  // Freeing the old context switched the picture off; the track comes back.
  if (!restoreVideo_.isEmpty()) {
    mpv_set_property_string(mpv_, "vid", restoreVideo_.constData());
    restoreVideo_.clear();
  }
  emit Ready();
  return true;
}

// An empty or "no" track is remembered as "auto", so video comes back after a release either way.
// The render context is freed even when the GL context cannot be made current.
void MpvVideoSurface::ReleaseBeforeSurfaceGoes() {
  if (!render_) return;
  // The engine disables video with its render context: remember the track.
  if (char* vid = mpv_get_property_string(mpv_, "vid")) {
    restoreVideo_ = QByteArray(vid);
    mpv_free(vid);
  }
  if (restoreVideo_.isEmpty() || restoreVideo_ == "no") restoreVideo_ = "auto";
  const bool current = context_ && context_->makeCurrent(this);
  FreeRenderContext();
  if (current) context_->doneCurrent();
}

// The first expose creates the render context; later ones only draw.
void MpvVideoSurface::exposeEvent(QExposeEvent*) {
  if (!isExposed()) return;
  if (Initialize()) Render();
}

bool MpvVideoSurface::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::PlatformSurface:
      // Re-creating the native window (window flags, some full-screen
      // switches, another screen) takes the surface away under the renderer:
      // free it while the surface still exists, make it anew at the next expose.
      if (static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
          QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        ReleaseBeforeSurfaceGoes();
      return QWindow::event(event);
    // These come from requestUpdate() in RenderUpdate, which coalesces several frames into one
    // draw.
    case QEvent::UpdateRequest:
      Render();
      return true;
    case QEvent::Leave:
      emit Left();
      return QWindow::event(event);
    // Wheel and drag events are marked handled here and passed on only through the signals.
    case QEvent::Wheel:
      emit WheelEvent(event);
      return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
      emit DragEvent(event);
      return true;
    default:
      return QWindow::event(event);
  }
}

void MpvVideoSurface::Render() {
  // context_ is never null while render_ is set, since render_ is created only after context_;
  // handle() is null while no native window exists.
  if (!render_ || !handle() || !isExposed() || !context_->makeCurrent(this)) return;
  // The size is in device pixels: 800x450 at a ratio of 1.5 gives 1200x675.
  const qreal ratio = devicePixelRatio();
  mpv_opengl_fbo fbo{static_cast<int>(context_->defaultFramebufferObject()), static_cast<int>(width() * ratio),
                     static_cast<int>(height() * ratio), 0};
  // The window's framebuffer has its origin at the bottom left, so the picture is flipped.
  int flip = 1;
  mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                               {MPV_RENDER_PARAM_FLIP_Y, &flip},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context_render(render_, params);
  context_->swapBuffers(this);
  // Lets the engine time its frames by the real presentation.
  mpv_render_context_report_swap(render_);
}

// Unlike Render this works while the window is hidden, draws into a framebuffer of at least 1x1 (a
// zero width becomes 1), and neither swaps nor reports a swap.
QImage MpvVideoSurface::GrabPicture() {
  if (!render_ || !handle() || !context_->makeCurrent(this)) return {};
  const qreal ratio = devicePixelRatio();
  QOpenGLFramebufferObject target(QSize(std::max(1, static_cast<int>(width() * ratio)),
                                        std::max(1, static_cast<int>(height() * ratio))));
  mpv_opengl_fbo fbo{static_cast<int>(target.handle()), target.width(), target.height(), 0};
  int flip = 1;  // as on screen: toImage() reads the rows bottom up
  mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                               {MPV_RENDER_PARAM_FLIP_Y, &flip},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  mpv_render_context_render(render_, params);
  QImage image = target.toImage();
  context_->doneCurrent();
  return image;
}

// Other update flags are consumed by the call but cause no redraw.
void MpvVideoSurface::RenderUpdate() {
  if (render_ && (mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME)) requestUpdate();
}

void MpvVideoSurface::mouseDoubleClickEvent(QMouseEvent* event) {
  emit DoubleClicked();
  event->accept();
}

void MpvVideoSurface::mouseMoveEvent(QMouseEvent* event) {
  emit Hovered(event->globalPosition().toPoint());
  event->accept();
}

}  // namespace vortaq
