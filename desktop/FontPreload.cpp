#include "desktop/FontPreload.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>

FontPreload::FontPreload()
    : m_loader([applicationMade = m_applicationMade.get_future()]() mutable {
          FcInit();
          if (applicationMade.get())
              QFontDatabase::families();
      })
{
}

FontPreload::~FontPreload()
{
    if (!m_told)
        m_applicationMade.set_value(false);
    wait();
}

void FontPreload::fillDatabase()
{
    if (m_told)
        return;
    m_told = true;
    m_applicationMade.set_value(true);
}

void FontPreload::wait()
{
    if (m_loader.joinable())
        m_loader.join();
}
