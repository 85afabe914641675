#include "scenegfx/EventosMotorGrafico.h"

EmisorMotorGrafico& emisorMotorGrafico() {
    static EmisorMotorGrafico emisor;
    return emisor;
}
