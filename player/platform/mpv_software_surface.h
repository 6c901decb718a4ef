// The picture without OpenGL (no GPU driver, a remote display, a compositor
// without EGL): the engine's software renderer draws each frame into an image
// that the widget paints. Slower than the OpenGL surface, but a picture
// instead of a black rectangle.
#pragma once

#include <QImage>
#include <QWidget>

struct mpv_handle;
struct mpv_render_context;

namespace vortaq {

class MpvSoftwareSurface : public QWidget {
  Q_OBJECT
 public:
  MpvSoftwareSurface(mpv_handle* mpv, QWidget* parent);
  ~MpvSoftwareSurface() override;
  bool ready() const { return render_ != nullptr; }

 signals:
  void DoubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private slots:
  void RenderUpdate();

 private:
  mpv_render_context* render_ = nullptr;
  QImage frame_;
};

}  // namespace vortaq
