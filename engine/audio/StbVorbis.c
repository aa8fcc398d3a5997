/* The stb Ogg Vorbis decoder compiled in, where no system library carries it (the browser build;
   Debian's libstb holds it on the desktop). */
#include <stb/stb_vorbis.h>
