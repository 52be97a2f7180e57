// CPU time of a process and all its descendants, from /proc (user + system, in seconds). A
// descendant that ends between two readings still counts: once reaped, its time (and that of its
// own reaped children) is in its parent's cutime and cstime, which are read too.
import { readdirSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

const TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name may hold spaces and parentheses: the fields start after the last ")".
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return {
      ppid: Number(fields[1]),
      own: (Number(fields[11]) + Number(fields[12])) / TICKS,
      reaped: (Number(fields[13]) + Number(fields[14])) / TICKS,
      name: text.slice(text.indexOf('(') + 1, text.lastIndexOf(')')),
    };
  } catch {
    return null; // gone meanwhile
  }
}

// Map pid → { name, own, reaped } for `root` and its descendants.
export function treeCpu(root) {
  const all = new Map();
  for (const entry of readdirSync('/proc')) {
    if (/^\d+$/.test(entry)) {
      const s = stat(entry);
      if (s) all.set(Number(entry), s);
    }
  }
  const tree = new Map();
  if (all.has(root)) tree.set(root, all.get(root));
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, s] of all) {
      if (!tree.has(pid) && tree.has(s.ppid)) {
        tree.set(pid, s);
        grew = true;
      }
    }
  }
  return tree;
}

// The tree's CPU seconds between two readings of treeCpu: { total, byProcess: { "<name>": seconds },
// ended }, where `ended` is what processes that ended in between used after the first reading.
export function cpuBetween(before, after) {
  const sum = (tree, part) => [...tree.values()].reduce((total, s) => total + s[part], 0);
  const total = sum(after, 'own') + sum(after, 'reaped') - sum(before, 'own') - sum(before, 'reaped');
  const byProcess = {};
  let live = 0;
  for (const [pid, s] of after) {
    const seconds = s.own - (before.get(pid)?.own ?? 0);
    byProcess[`${pid} ${s.name}`] = seconds;
    live += seconds;
  }
  return { total, byProcess, ended: total - live };
}
