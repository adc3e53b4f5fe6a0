/*
 * Opens Oracle sessions, giving each one the connect parameters and the settings read once from
 * the environment when the driver was built.
 */
#include "db/oracle/driver.hpp"

#include "db/oracle/session.hpp"

namespace dero::db::oracle {

namespace {

class OracleDriver : public Driver {
  public:
    std::unique_ptr<Session> open(const ConnectParams& params) override {
        return std::make_unique<OracleSession>(params, settings_);
    }

  private:
    OracleSettings settings_ = settings_from_environment();
};

}  // namespace

std::shared_ptr<Driver> make_oracle_driver() {
    return std::make_shared<OracleDriver>();
}

}  // namespace dero::db::oracle
