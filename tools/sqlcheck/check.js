#!/usr/bin/env node
// Parses the gateway's T-SQL statement texts with a T-SQL parser.
// Input: a JSON file [{ "name": ..., "sql": ... }, ...] whose texts name parameters ":Name".
// Each batch is split into its statements (on ';' outside quotes and comments), ":Name"
// becomes "@Name", and every statement must parse on its own as one statement of a known
// kind. Prints one line per failure and "N passed, N failed"; exits 1 on any failure.
'use strict';
const fs = require('fs');
const { Parser } = require('node-sql-parser');

const KINDS = new Set(['select', 'insert', 'update', 'delete', 'declare', 'exec', 'if', 'set']);

// The parser does not read the OUTPUT marker of an EXEC argument ("@P = @P OUTPUT"): an argument
// so marked must be a parameter; the marker is taken off before parsing.
function withoutOutputMarkers(part) {
  if (!/^exec\b/i.test(part)) return part;
  return part.replace(/(=\s*@[A-Za-z_][A-Za-z0-9_]*)\s+OUTPUT\b/gi, '$1');
}

// Walks the text outside quoted texts and comments, calling onCode for each plain character.
function scan(sql, onCode, onOther) {
  let i = 0;
  while (i < sql.length) {
    const c = sql[i];
    let end = -1;
    if (c === "'" || c === '"' || c === '[') {
      const close = c === '[' ? ']' : c;
      end = i + 1;
      while (end < sql.length) {
        if (sql[end] === close) {
          if (sql[end + 1] === close) { end += 2; continue; }
          end += 1;
          break;
        }
        end += 1;
      }
    } else if (c === '-' && sql[i + 1] === '-') {
      const nl = sql.indexOf('\n', i);
      end = nl < 0 ? sql.length : nl + 1;
    } else if (c === '/' && sql[i + 1] === '*') {
      const close = sql.indexOf('*/', i + 2);
      end = close < 0 ? sql.length : close + 2;
    }
    if (end > i) { onOther(sql.slice(i, end)); i = end; } else { i = onCode(sql, i); }
  }
}

function statements(batch) {
  const out = [];
  let cur = '';
  scan(batch, (s, i) => {
    if (s[i] === ';') { out.push(cur); cur = ''; } else { cur += s[i]; }
    return i + 1;
  }, (t) => { cur += t; });
  out.push(cur);
  return out.map((s) => s.trim()).filter((s) => s.length > 0);
}

function atParameters(sql) {
  let out = '';
  scan(sql, (s, i) => {
    const m = /^:([A-Za-z_][A-Za-z0-9_]*)/.exec(s.slice(i));
    if (m && s[i - 1] !== ':') { out += '@' + m[1]; return i + m[0].length; }
    out += s[i];
    return i + 1;
  }, (t) => { out += t; });
  return out;
}

// The parser does not read transaction control ("BEGIN TRANSACTION", "COMMIT TRANSACTION"):
// such a statement must be exactly that, and is taken as it stands.
const TRANSACTION = /^(BEGIN|COMMIT|ROLLBACK)\s+TRAN(SACTION)?$/i;

function check(entries) {
  const parser = new Parser();
  let passed = 0;
  let failed = 0;
  for (const { name, sql } of entries) {
    const parts = statements(atParameters(sql));
    const problems = [];
    if (parts.length === 0) problems.push('no statement');
    for (const part of parts) {
      if (TRANSACTION.test(part)) continue;
      try {
        const ast = parser.astify(withoutOutputMarkers(part), { database: 'transactsql' });
        const list = Array.isArray(ast) ? ast : [ast];
        if (list.length !== 1) problems.push(`read as ${list.length} statements: ${part}`);
        else if (!KINDS.has(list[0].type)) problems.push(`read as "${list[0].type}", not a statement: ${part}`);
      } catch (e) {
        problems.push(`${e.message.split('\n')[0]}\n    in: ${part}`);
      }
    }
    if (problems.length) {
      failed += 1;
      console.log(`FAIL ${name}\n  ${problems.join('\n  ')}`);
    } else {
      passed += 1;
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0;
}

if (require.main === module) {
  if (process.argv.length < 3) {
    console.error('usage: check.js statements.json');
    process.exit(2);
  }
  const entries = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
  process.exit(check(entries) ? 0 : 1);
}
module.exports = { statements, atParameters, check };
