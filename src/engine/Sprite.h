// A sprite: a picture to draw, made over a texture and named as it; it reads as destroyed once the texture
// is.
#pragma once

#include "engine/Asset.h"
#include "engine/Ref.h"
#include "engine/Texture.h"

namespace Engine {

class Sprite : public Asset {
public:
    explicit Sprite(Texture& texture)
        : Asset(texture.name(), AssetKind::Texture, "", texture.width(), texture.height()),
          _texture(&texture) {}

    // Null once the texture is released.
    Texture* texture() const { return _texture.get(); }

private:
    Ref<Texture> _texture;
};

}  // namespace Engine
