// The NON EMPTY crossjoins of bench_mdx as SQL on DuckDB, for a comparison on the same machine
// and threads: product leaves by customers and by stores under a year, each tuple with its
// members' names, in the order of the hierarchies. The star schema's tables are copied out of
// the cube file (through the sqlite3 shell, as CSV) into DuckDB's memory first; only the
// queries are timed, each making its result as a table (medians of 5 runs after one).
//
//   npm install --prefix DIR @duckdb/node-api
//   NODE_PATH=DIR/node_modules node bench/duckdb_nonempty.cjs CUBE.cub [THREADS]

'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { DuckDBInstance } = require('@duckdb/node-api');

const tables = {
    sales_fact: 'SELECT time_id, product_id, store_id, customer_id, unit_sales FROM sales_fact',
    time_by_day: 'SELECT time_id, the_year FROM time_by_day',
    product: 'SELECT product_id, product_family, product_department, product_category, '
        + 'product_name FROM product',
    customer: 'SELECT customer_id, country, state_province, city, fullname FROM customer',
    store: 'SELECT store_id, store_country, store_state, store_city, store_name FROM store',
};

// Product leaves by the leaves of another dimension under a year, with their names, in the
// hierarchies' order.
function byProducts(table, id, levels) {
    const names = levels.map((level) => `o.${level}`).join(', ');
    return `
        SELECT p.product_family, p.product_department, p.product_category, p.product_name,
               ${names}, g.units
        FROM (SELECT product_id, ${id}, SUM(unit_sales) AS units
              FROM sales_fact JOIN time_by_day USING (time_id) WHERE the_year = 2022
              GROUP BY product_id, ${id}) g
        JOIN product p USING (product_id) JOIN ${table} o USING (${id})
        ORDER BY p.product_family, p.product_department, p.product_category, p.product_name,
                 p.product_id, ${levels.slice(0, -1).map((level) => `o.${level}`).join(', ')},
                 o.${id}`;
}

const statements = {
    // The pairs and their sums only: no names, no order.
    products_by_customers_grouped: `
        SELECT product_id, customer_id, SUM(unit_sales) AS units
        FROM sales_fact JOIN time_by_day USING (time_id) WHERE the_year = 2022
        GROUP BY product_id, customer_id`,
    products_by_customers: byProducts('customer', 'customer_id',
        ['country', 'state_province', 'city', 'fullname']),
    products_by_stores: byProducts('store', 'store_id',
        ['store_country', 'store_state', 'store_city', 'store_name']),
};

async function main() {
    const cube = process.argv[2];
    const threads = process.argv[3] || String(Math.min(os.cpus().length, 8));
    if (!cube) {
        console.error('usage: node bench/duckdb_nonempty.cjs CUBE.cub [THREADS]');
        process.exit(2);
    }
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-duckdb-'));
    try {
        const instance = await DuckDBInstance.create(':memory:', { threads });
        const connection = await instance.connect();
        for (const [name, sql] of Object.entries(tables)) {
            const csv = path.join(dir, name + '.csv');
            execFileSync('sh', ['-c', 'sqlite3 -csv -header "$1" "$2" > "$3"', 'sh', cube, sql,
                csv]);
            await connection.run(`CREATE TABLE ${name} AS SELECT * FROM read_csv('${csv}')`);
            fs.unlinkSync(csv);
        }
        const facts = (await connection.runAndReadAll('SELECT count(*) FROM sales_fact'))
            .getRowsJS()[0][0];
        console.log(`DuckDB ${(await connection.runAndReadAll('SELECT version()'))
            .getRowsJS()[0][0]}, ${threads} threads, ${facts} facts`);
        for (const [name, sql] of Object.entries(statements)) {
            // The result is kept in a table inside DuckDB: converting each row to JavaScript
            // would cost more than the query.
            const times = [];
            for (let run = 0; run < 6; ++run) {
                const start = process.hrtime.bigint();
                await connection.run(`CREATE OR REPLACE TEMP TABLE result AS ${sql}`);
                const ms = Number(process.hrtime.bigint() - start) / 1e6;
                if (run > 0)
                    times.push(ms);
            }
            times.sort((a, b) => a - b);
            const [count, sum] = (await connection.runAndReadAll(
                'SELECT count(*), sum(units) FROM result')).getRowsJS()[0];
            console.log(`${name}: ${count} tuples, sum ${sum}, median `
                + `${times[2].toFixed(1)} ms (${times[0].toFixed(1)}-${times[4].toFixed(1)})`);
        }
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
