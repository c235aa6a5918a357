#include "game/shoot/ShootBullets.h"

#include <algorithm>
#include <string>

#include "game/app/NodeText.h"

namespace game {

ShootBullets* ShootBullets::create() {
    return engine::createAutoreleased<ShootBullets>();
}

void ShootBullets::configure() {
    txtCount_ = getChildByName("txtBullsCnt");
}

void ShootBullets::setAllBulletsCnt(int n) {
    // A negative count would make the magazine hold "-3" cartridges that can never be fired.
    bulletsCnt_ = std::clamp(n, 0, kMaxBullets);
    show();
}

void ShootBullets::decBulletsCnt() {
    if (bulletsCnt_ == 0) return;
    --bulletsCnt_;
    show();
}

void ShootBullets::show() {
    setNodeText(txtCount_, std::to_string(bulletsCnt_));
}

}  // namespace game
