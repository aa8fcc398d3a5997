/* The stb image decoder and PNG writer compiled in, where no system library carries them (the
   browser build; Debian's libstb holds them on the desktop). */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
