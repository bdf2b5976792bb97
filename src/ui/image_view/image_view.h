// ImageView: shows a local image file clipped to a circle (avatars). The program's own
// pictures (a bare file name) and animated images fall back to the toolkit's background
// image, square or with rounded corners. UI thread only.
#pragma once

#include <string>

#include "platform/ui/controls/button.h"
#include "platform/ui/core/image.h"

class ImageView : public ui::ButtonTemplate<ui::Control> {
 public:
  ImageView();
  ~ImageView() override;

  // An absolute path: drawn as a circle of the image's larger side, at the image's own
  // pixel size. A bare name: <theme folder>ruzerazo/<name>, square. Empty: cleared.
  void SetImagePath(const std::wstring& path);
  void PaintBkImage(ui::IRenderContext* ctx) override;
  // True when the image has more than one frame (an animation the toolkit plays itself).
  static bool IsAnimatedImage(const ui::Image& image);

  bool IsCircle() const { return circle_; }
  int image_width() const { return width_; }
  int image_height() const { return height_; }

 private:
  int width_ = 0;
  int height_ = 0;
  ui::Image image_;
  bool circle_ = true;
};
