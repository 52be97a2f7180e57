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

export type SearchableCandidate = { member: WorkspaceTeamMember; text: string[] };

// The candidates in name order with their lower-cased texts, prepared once per list so that a
// keystroke only filters.
export function searchableCandidates(candidates: WorkspaceTeamMember[], language: string): SearchableCandidate[] {
  return [...candidates]
    .sort(byName<WorkspaceTeamMember>(language, (c) => c.display_name))
    .map((member) => ({
      member,
      text: [member.display_name, member.email, member.username].map((t) => t.toLocaleLowerCase(language)),
    }));
}

export function matchingCandidates(
  prepared: SearchableCandidate[],
  search: string,
  language: string,
): WorkspaceTeamMember[] {
  const key = search.trim().toLocaleLowerCase(language);
  const shown = key ? prepared.filter((c) => c.text.some((t) => t.includes(key))) : prepared;
  return shown.map((c) => c.member);
}

export type NameProblem = 'required' | 'length' | null;

export function teamNameProblem(trimmed: string): NameProblem {
  if (trimmed === '') return 'required';
  if ([...trimmed].length > TEAM_NAME_MAX || trimmed.includes('\0')) return 'length';
  return null;
}
