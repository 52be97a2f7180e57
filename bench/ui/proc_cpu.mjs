// CPU time of a process and all its descendants, from /proc (user + system, in seconds).
import { readdirSync, readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

const TICKS = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

function stat(pid) {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name may hold spaces and parentheses: the fields start after the last ")".
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), name: text.slice(text.indexOf('(') + 1, text.lastIndexOf(')')) };
  } catch {
    return null; // gone meanwhile
  }
}

// { total, byProcess: { "<pid> <name>": seconds } } for `root` and its descendants.
export function treeCpuSeconds(root) {
  const all = new Map();
  for (const entry of readdirSync('/proc')) {
    if (/^\d+$/.test(entry)) {
      const s = stat(entry);
      if (s) all.set(Number(entry), s);
    }
  }
  const tree = new Set([root]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, s] of all) {
      if (!tree.has(pid) && tree.has(s.ppid)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  const byProcess = {};
  let total = 0;
  for (const pid of tree) {
    const s = all.get(pid);
    if (!s) continue;
    byProcess[`${pid} ${s.name}`] = s.ticks / TICKS;
    total += s.ticks / TICKS;
  }
  return { total, byProcess };
}
