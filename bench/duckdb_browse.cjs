// The nine browse statements (bench/browse/browse.mdx) timed in the engine beside the same
// questions in SQL (bench/browse/sql/qN.sql) on DuckDB, on one thread and on all threads, in
// one run on the same machine.
//
// The engine: each statement's first run in a fresh `pelmora-mdx` process (the statement's own
// time as the tool reports it, the cube file's opening left out), the median of three such
// processes. DuckDB: the star schema's tables copied out of the cube file (through the sqlite3
// shell, as CSV) into DuckDB's memory first, then each query's best of three after one run,
// each run making its result as a table (converting the rows to JavaScript would cost more than
// the query). The ratio is DuckDB's time over the engine's: above 1, the engine is faster.
//
//   npm install --prefix DIR @duckdb/node-api
//   NODE_PATH=DIR/node_modules node bench/duckdb_browse.cjs PELMORA-MDX CUBE.cub [THREADS]
//
// THREADS is "all threads" (default: the cores, at most 8).

'use strict';

const { execFileSync, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { DuckDBInstance } = require('@duckdb/node-api');

const tables = ['sales_fact', 'time_by_day', 'product', 'customer', 'store', 'promotion'];

// The statements of browse.mdx: a "# Sn title" line, then the statement on one line.
function browseStatements() {
    const lines = fs.readFileSync(path.join(__dirname, 'browse', 'browse.mdx'), 'utf8')
        .split('\n');
    const statements = [];
    for (let i = 0; i < lines.length; ++i) {
        const head = /^# (S(\d+)) (.*)$/.exec(lines[i]);
        if (!head)
            continue;
        const sql = fs.readFileSync(path.join(__dirname, 'browse', 'sql', `q${head[2]}.sql`),
            'utf8').trim().replace(/;$/, '');
        statements.push({ id: head[1], title: head[3], mdx: lines[i + 1].trim(), sql });
    }
    return statements;
}

// The engine's time for a statement: the median of three first runs in fresh processes.
function engineTime(tool, cube, mdx, threads) {
    const times = [];
    for (let run = 0; run < 3; ++run) {
        const child = spawnSync(tool, ['--json', '--time', '--threads', String(threads), cube,
            mdx], { stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8' });
        const found = /elapsed: ([\d.]+) ms/.exec(child.stderr || '');
        if (child.status !== 0 || !found)
            throw new Error(`pelmora-mdx failed: ${child.stderr}`);
        times.push(Number(found[1]));
    }
    times.sort((a, b) => a - b);
    return times[1];
}

async function duckTime(connection, sql) {
    let best = Infinity;
    for (let run = 0; run < 4; ++run) {
        const start = process.hrtime.bigint();
        await connection.run(`CREATE OR REPLACE TEMP TABLE result AS ${sql}`);
        const ms = Number(process.hrtime.bigint() - start) / 1e6;
        if (run > 0)
            best = Math.min(best, ms);
    }
    const rows = (await connection.runAndReadAll('SELECT count(*) FROM result'))
        .getRowsJS()[0][0];
    return { ms: best, rows: Number(rows) };
}

function ms(value) {
    return value < 10 ? value.toFixed(1) : value.toFixed(0);
}

async function main() {
    const [tool, cube] = process.argv.slice(2, 4);
    const all = Number(process.argv[4] || Math.min(os.cpus().length, 8));
    if (!tool || !cube) {
        console.error('usage: node bench/duckdb_browse.cjs PELMORA-MDX CUBE.cub [THREADS]');
        process.exit(2);
    }
    const statements = browseStatements();
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'pelmora-duckdb-'));
    try {
        const instance = await DuckDBInstance.create(':memory:', { threads: String(all) });
        const connection = await instance.connect();
        for (const name of tables) {
            const csv = path.join(dir, name + '.csv');
            execFileSync('sh', ['-c', 'sqlite3 -csv -header "$1" "$2" > "$3"', 'sh', cube,
                `SELECT * FROM ${name}`, csv]);
            await connection.run(`CREATE TABLE ${name} AS SELECT * FROM read_csv('${csv}')`);
            fs.unlinkSync(csv);
        }
        const facts = (await connection.runAndReadAll('SELECT count(*) FROM sales_fact'))
            .getRowsJS()[0][0];
        const version = (await connection.runAndReadAll('SELECT version()')).getRowsJS()[0][0];
        console.log(`DuckDB ${version}, ${facts} facts, 1 and ${all} threads; load at start: `
            + os.loadavg().map((l) => l.toFixed(1)).join(' '));
        const results = statements.map((s) => ({ ...s }));
        for (const threads of [1, all]) {
            await connection.run(`SET threads = ${threads}`);
            for (const r of results) {
                const duck = await duckTime(connection, r.sql);
                r[`duck${threads}`] = duck.ms;
                r.rows = duck.rows;
                r[`engine${threads}`] = engineTime(tool, cube, r.mdx, threads);
            }
        }
        console.log(`load at end: ${os.loadavg().map((l) => l.toFixed(1)).join(' ')}\n`);
        console.log(`| statement | SQL rows | 1 thread: engine | DuckDB | ratio | `
            + `${all} threads: engine | DuckDB | ratio |`);
        console.log('|---|---|---|---|---|---|---|---|');
        for (const r of results) {
            const cells = [1, all].map((t) => `${ms(r[`engine${t}`])} ms | `
                + `${ms(r[`duck${t}`])} ms | ${(r[`duck${t}`] / r[`engine${t}`]).toFixed(2)}x`);
            console.log(`| ${r.id} ${r.title} | ${r.rows} | ${cells.join(' | ')} |`);
        }
    } finally {
        fs.rmSync(dir, { recursive: true, force: true });
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
