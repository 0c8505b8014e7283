/*
 * Turns destinations into rows keyed by title; the values in each row must keep the order of the
 * constructor's names and of Role.
 */
#include "studio/destinationlistmodel.h"

DestinationListModel::DestinationListModel(QObject *parent)
    : KeyedListModel({"destinationIndex", "title", "subtitle", "symbol", "selected"}, parent)
{ }

void DestinationListModel::setDestinations(const QList<Destination> &destinations)
{
    QList<Row> rows;
    rows.reserve(destinations.size());
    for (const Destination &d : destinations)
        rows.append(Row{d.title, {d.index, d.title, d.subtitle, d.symbol, d.selected}});
    setRows(rows);
}
