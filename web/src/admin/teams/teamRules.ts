import type { WorkspaceTeam, WorkspaceTeamMember } from '../../bridge/records';

export const TEAM_NAME_MAX = 120;
export const TEAM_MEMBER_MAX = 1000;
export const SEARCH_THRESHOLD = 8;

// Owners are never offered as team members.
export const isCandidate = (m: WorkspaceTeamMember) => m.role === 'employee' || m.role === 'admin';

export function byName<T>(language: string, name: (item: T) => string) {
  const collator = new Intl.Collator(language);
  // Array.prototype.sort is stable, so equal names keep the service's order.
  return (a: T, b: T) => collator.compare(name(a), name(b));
}

export function sortTeams(teams: WorkspaceTeam[], language: string): WorkspaceTeam[] {
  return [...teams].sort(byName<WorkspaceTeam>(language, (t) => t.name));
}

export function matchingCandidates(
  candidates: WorkspaceTeamMember[],
  search: string,
  language: string,
): WorkspaceTeamMember[] {
  const key = search.trim().toLocaleLowerCase(language);
  const hit = (text: string) => text.toLocaleLowerCase(language).includes(key);
  const shown = key ? candidates.filter((c) => hit(c.display_name) || hit(c.email) || hit(c.username)) : candidates;
  return [...shown].sort(byName<WorkspaceTeamMember>(language, (c) => c.display_name));
}

export type NameProblem = 'required' | 'length' | null;

export function teamNameProblem(trimmed: string): NameProblem {
  if (trimmed === '') return 'required';
  if ([...trimmed].length > TEAM_NAME_MAX || trimmed.includes('\0')) return 'length';
  return null;
}
