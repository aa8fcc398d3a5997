/* The stb image decoder and PNG writer compiled in, where no system library carries them (the
   browser and Windows builds; Debian's libstb holds them on the desktop). File names are UTF-8
   on Windows too. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WINDOWS_UTF8
#define STBIW_WINDOWS_UTF8
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
