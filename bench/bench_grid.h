// What the grid view benches share: a grid of rows whose client answers
// "getcelltext", shown in a grid view without a window.
#pragma once

#include "ui/dataview/gui/data_view_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/jdataview.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <memory>
#include <vector>

namespace zov_bench {

// Builds a grid with its client, columns and rows and attaches it to a sized view component, so a
// benchmark can work on the view directly. The caller first makes a client class with its own cell
// text method, then passes that class to grid_in_view. The grid keeps the row addresses it is
// given, and the struct holds the storage behind them until the grid is freed.
struct grid_client {
    t_object ob;
};

// A client class named `name` whose "getcelltext" is `getcelltext`.
inline t_class *grid_client_class(const char *name, method getcelltext)
{
    t_class *c = class_new(name, nullptr, nullptr, sizeof(grid_client), nullptr, 0, 0);
    class_addmethod(c, getcelltext, "getcelltext", ATOM_PRIVATE, 0);
    return c;
}

struct grid_in_view {
    grid_in_view(t_class *client_class, const std::vector<const char *> &column_names, int count, int width,
                 int height)
        : rows(static_cast<size_t>(count))
    {
        grid = jdataview_new();
        client = static_cast<grid_client *>(object_alloc(client_class));
        jdataview_setclient(grid, &client->ob);
        for (const char *name : column_names)
            columns.push_back(jdataview_addcolumn(grid, gensym(name), nullptr, 0));
        // rows has its final size before the first address is taken; growing it later could move
        // the elements and leave the grid with dangling pointers. Each element holds its own
        // index, so the pointer for row 3 leads to the value 3.
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i] = static_cast<int>(i);
            jdataview_addrow(grid, &rows[i]);
        }
        view = std::make_unique<DataViewComponent>(grid);
        jdataview_attachview(grid, view.get(), nullptr, nullptr);
        view->setSize(width, height);
    }
    ~grid_in_view()
    {
        // Teardown runs from the view inwards: the grid is told while the view still exists, then
        // the view goes before the grid it was built on, and the client last.
        jdataview_patcherinvis(grid, nullptr);
        view.reset();
        object_free(grid);
        object_free(client);
    }
    // A copy would free the same grid and client twice.
    grid_in_view(const grid_in_view &) = delete;
    grid_in_view &operator=(const grid_in_view &) = delete;

    std::vector<int> rows;
    t_jdataview *grid = nullptr;
    grid_client *client = nullptr;
    std::vector<t_jcolumn *> columns;
    std::unique_ptr<DataViewComponent> view;
};

}
