#include "quorvel/catalogue.h"

#include <QSqlQuery>

#include "quorvel/connection.h"
#include "quorvel/outcome.h"
#include "quorvel/texts.h"

namespace quorvel {

std::vector<Plant> readCatalogue(Connection& connection)
{
    QSqlQuery rows =
        connection.exec(QStringLiteral("select sjk_Caption, sjk_Name from sysfilename order by sjk_Caption, sjk_Name"));
    std::vector<Plant> plants;
    while (rows.next())
        plants.push_back({rows.value(0).toString(), rows.value(1).toString()});
    return plants;
}

bool connectPlant(Connection& connection, const Plant& plant, QString* error)
{
    // The connect step refuses an embedded database name that is not plain.
    return connection.connectStep(trimBlanks(plant.database), error);
}

void insertPlant(Step& step, const Plant& plant)
{
    // Two desks adding the same caption at once: the second waits here and then sees the first one's row
    // (the embedded backend holds its write lock from the step's start).
    if (step.database().driverName() == QLatin1String("QPSQL"))
        step.exec(QStringLiteral("lock table sysfilename in exclusive mode"));
    QSqlQuery holder =
        step.exec(QStringLiteral("select sjk_Name from sysfilename where sjk_Caption = ?"), {plant.caption});
    if (holder.next())
        throw Refusal(Outcome::refused(QStringLiteral("提示"),
                                       QStringLiteral("水厂名称[%1]已经对应数据库[%2],请重新输入水厂名称!")
                                           .arg(plant.caption, trimBlanks(holder.value(0).toString())),
                                       MsgIcon::Information));
    step.exec(QStringLiteral("insert into sysfilename(sjk_Caption, sjk_Name) values(?, ?)"),
              {plant.caption, plant.database});
}

}  // namespace quorvel
