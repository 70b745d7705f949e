#pragma once

namespace imaging {

// Plugs the codecs into c32bppDIB's load dispatcher and PNG saving (imaging/core/ImageReaders.h):
// the PNG, GIF, ICO/CUR and BMP readers, the PNG writer and the icon directory lister. The
// program calls it once at start-up; tests call it in their set-up. Calling it again is harmless.
void RegisterCodecs();

} // namespace imaging
