/*
 * Keeps the pen's dash style in step with its custom pattern.
 */
#include "platform/GraphicsPen.h"

namespace plat {

void GraphicsPen::SetDashPattern(std::vector<float> pattern)
{
    m_pattern = std::move(pattern);
    m_dashStyle = m_pattern.empty() ? DashStyle::Solid : DashStyle::Custom;
}

} // namespace plat
